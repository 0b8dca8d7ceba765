// The test server's chat: a line a character says is heard (and recorded) and goes back as
// speech to the players near it, and the world's own notices, which the client shows in its
// banner, come at a fixed period of world steps.
#pragma once

#include "tools/testserver/server.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace testserver {

// The kinds of SM_CHAT the world sends.
constexpr unsigned kChatSpeech = 0; // a balloon over the speaker and a line in the chat
constexpr unsigned kChatNotice = 4; // the banner and a line in the chat

// The world's notices: the first with the first step after the world entry, then one every
// kNoticeEvery steps (a minute at the demo's 500 ms), the texts taking turns.
constexpr int kNoticeFirstStep = 1;
constexpr int kNoticeEvery = 120;
extern const char* const kDemoNotices[];
extern const size_t kDemoNoticeCount;

// One line the world heard from a character.
struct HeardLine {
    int connection;
    unsigned speaker; // the character's id
    std::string name; // the character's name
    std::string text; // the line as typed, its bytes as they came
    bool operator==(const HeardLine&) const = default;
};

// What the world heard, filled on the server's thread and read on any other.
class ChatHeard {
  public:
    void Add(const HeardLine& line);
    std::vector<HeardLine> Lines();

  private:
    std::mutex mutex_;
    std::vector<HeardLine> lines_;
};

// A chat request (class 50, sub-code 100) that the world took from the character (name,
// id): recorded in heard when one is given, and answered with the speech everyone near the
// speaker hears, its own name and id with the text. A request whose length does not match
// its size is answered with nothing (its layout check has refused it already).
std::string ChatSpeechBytes(const Request& r, int connection, const std::string& name,
                            unsigned speaker, ChatHeard* heard);
// The notice that world step `step` sends (steps count from 1 after the world entry), or
// nothing at the steps between.
std::string ChatNoticeBytes(int step);

} // namespace testserver
