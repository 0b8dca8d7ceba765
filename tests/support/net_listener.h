// A loopback TCP listener for the socket tests, on plain host sockets: the far end of the
// client's connections, driven step by step from the test's own thread.
#pragma once

#include <string>

class NetListener {
  public:
    NetListener(); // listens on 127.0.0.1 at a free port
    ~NetListener();
    NetListener(const NetListener&) = delete;
    NetListener& operator=(const NetListener&) = delete;

    int port() const { return port_; }
    bool listening() const { return listenFd_ >= 0; }
    bool Accept(int timeoutMs = 2000);   // takes the next connection
    bool Send(const std::string& bytes); // all of it, or false
    // Reads until count bytes have come or the wait ends; returns what came.
    std::string Receive(size_t count, int timeoutMs = 2000);
    bool PeerClosed(int timeoutMs = 2000); // whether the client's end arrives in the wait
    void Close();                          // an orderly close of the accepted connection
    void Reset();                          // a close that resets the connection
    void StopListening();

  private:
    int listenFd_ = -1;
    int connFd_ = -1;
    int port_ = 0;
};

// A loopback port on which nothing listens: a connect to it is refused.
int NetRefusingPort();
