// The chat tests' world: a message table with the chat's lines, an empty ring and empty
// lists, a measuring text renderer, the client in play with an own id and a send queue, and
// fake actors in place of the actor table.
#pragma once

#include "platform/win.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// One actor as the chat sees it: its name, and the balloon the chat gave it.
struct FakeActor {
    std::string name;
    std::string speech;
    int len = 0, lines = 0, time = 0;
    int balloons = 0; // how often a balloon was set
};

class ChatTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The ring's texts from the oldest line up to the write line.
    static std::vector<std::string> RingTexts();
    // The lines the panel shows: the iChatShowLines lines before the view, oldest first.
    static std::vector<std::string> ShownTexts();
    static std::string QueueBytes(); // the send queue's waiting bytes
    static void RingClear();

  public:                                     // the fakes read these
    static std::map<WORD, FakeActor> actors_; // live actors by id
    static WORD ownStatus_;
    static bool ownPresent_;
    static float ownX_, ownZ_;
    static std::map<int, std::pair<std::string, std::string>> maps_; // name and file by map
};

// Line n of the chat tests' message table.
std::string ChatTestLine(int n);
