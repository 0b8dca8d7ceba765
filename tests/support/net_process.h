// The test server as a process of its own, started as the demo starts it, and a plain host
// socket that speaks to it with the test server's own frame code.
#pragma once

#include "tools/testserver/frame.h"

#include <string>
#include <sys/types.h>
#include <vector>

class TestServerProcess {
  public:
    TestServerProcess() = default;
    ~TestServerProcess(); // ends the process it started, by its id, and waits for it
    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;
    // Starts build/tools/testserver/testserver (beside the test executable's folder) with the
    // arguments and waits until it has printed the game server's port. False when it cannot
    // be started or says nothing of the kind within the wait.
    bool Start(const std::vector<std::string>& args, int timeoutMs = 5000);
    int gamePort() const { return gamePort_; }
    const std::vector<int>& loginPorts() const { return loginPorts_; }
    // The lines printed so far, reading what has come within the wait.
    std::vector<std::string> Lines(int timeoutMs = 0);

  private:
    bool ReadLine(std::string* line, int timeoutMs);
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
    int gamePort_ = 0;
    std::vector<int> loginPorts_;
};

// A client on a plain host socket, framing its requests and reading the server's frames with
// the test server's frame code (game framing: the client's flag 0x00).
class NetPeer {
  public:
    explicit NetPeer(int mode) : framing_{testserver::KeysFromEnvironment(), mode} {}
    ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;
    bool Connect(int port);
    bool Send(const std::string& body); // one frame holding the body
    // The next frame's plain body, or "" when none comes within the wait.
    std::string NextBody(int timeoutMs = 2000);

  private:
    testserver::Framing framing_;
    int fd_ = -1;
    std::string in_;
    unsigned salt_ = 3;
};
