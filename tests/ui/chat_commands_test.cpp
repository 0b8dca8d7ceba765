// Lines typed into the chat box: commands to flags and answers, chat to the exact request,
// the whisper target and the history, the help and position answers, the map music and the
// check of a new character's name.
#include "tests/ui/chat_fixture.h"

#include "engine/engine.h"
#include "net/net.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/chat.h"
#include "ui/personal_shop.h"
#include "ui/ui_state.h"
#include "world/world.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// CM_CHAT as the game server reads it: class 50, code 100, own id, length, the text.
std::string ChatRequest(WORD ownId, const std::string& text) {
    std::string m = {50, 0, 0, 0, 100, 0, 0, 0};
    m += static_cast<char>(ownId & 0xFF);
    m += static_cast<char>(ownId >> 8);
    m += static_cast<char>(text.size() & 0xFF);
    m += static_cast<char>(text.size() >> 8);
    return m + text;
}

void Send(const std::string& line) {
    ChatLineSend(line.c_str(), static_cast<int>(line.size()));
}

TEST_F(ChatTest, CommandsToggleTheirOptionsAndAnswer) {
    struct Case {
        const char* line;
        DWORD* option;
        DWORD before, after;
        const char* answer; // "" for none
        bool sent;          // went to the server as chat instead
    };
    const std::vector<Case> cases = {
        {"/effect", &bEnableParticle, 1, 0, "L117", false},
        {"/effect", &bEnableParticle, 0, 1, "L118", false},
        {"/EFFECT", &bEnableParticle, 1, 0, "L117", false},
        {"/eFFeCt", &bEnableParticle, 0, 1, "L118", false},
        {"/effect ", &bEnableParticle, 1, 1, "", true}, // only the whole line is a command
        {"/fog", &bEnableFog, 1, 0, "L119", false},
        {"/FOG", &bEnableFog, 7, 1, "L120", false}, // anything but 1 counts as off
        {"/skip", &bFrameSkip, 1, 0, "L121", false},
        {"/skip", &bFrameSkip, 0, 1, "L122", false},
        {"/SKIP", &bFrameSkip, 0, 0, "", true}, // case matters for the others
        {"/sound", &bEnableSound, 1, 0, "L123", false},
        {"/sound", &bEnableSound, 0, 1, "L124", false},
        {"/music", &bEnableMusic, 1, 0, "L805", false},
        {"/music", &bEnableMusic, 0, 1, "L806", false},
        {"/Music", &bEnableMusic, 0, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RingClear();
        SendQueueReset();
        *c.option = c.before;
        Send(c.line);
        EXPECT_EQ(*c.option, c.after);
        if (c.answer[0]) {
            EXPECT_EQ(RingTexts(), std::vector<std::string>{c.answer});
            EXPECT_EQ(aChatLine[iChatOldest].m_dwColor, 0x12FF00u);
        } else {
            EXPECT_TRUE(RingTexts().empty());
        }
        EXPECT_EQ(QueueBytes(), c.sent ? ChatRequest(0x0107, c.line) : "");
    }
    bEnableParticle = bEnableFog = bEnableSound = bEnableMusic = 1;
    bFrameSkip = 0;
}

TEST_F(ChatTest, ChatGoesToTheServerExactly) {
    Send("hello");
    EXPECT_EQ(QueueBytes(), ChatRequest(0x0107, "hello"));
    // Only the given length of the text is sent; Big5 goes as it stands.
    SendQueueReset();
    ChatLineSend("hello there", 5);
    EXPECT_EQ(QueueBytes(), ChatRequest(0x0107, "hello"));
    SendQueueReset();
    const std::string big5 = "\xA7\x41\xA6\x6E";
    Send(big5);
    EXPECT_EQ(QueueBytes(), ChatRequest(0x0107, big5));
    // A line of the chat box's largest length.
    SendQueueReset();
    const std::string longest(240, 'q');
    Send(longest);
    EXPECT_EQ(QueueBytes(), ChatRequest(0x0107, longest));
    // A command in other letters is chat.
    SendQueueReset();
    Send("/Where");
    EXPECT_EQ(QueueBytes(), ChatRequest(0x0107, "/Where"));
    EXPECT_TRUE(RingTexts().empty());
}

TEST_F(ChatTest, NothingHappensOutsidePlayOrWithoutAnOwnActor) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        iClientState = variant == 0 ? STATE_CHAR_SELECT : STATE_PLAY;
        wOwnActorId = variant == 0 ? 0x0107 : 0xFFFF;
        bEnableFog = 1;
        Send("/fog");
        Send("/tom hi");
        EXPECT_EQ(bEnableFog, 1u);
        EXPECT_EQ(QueueBytes(), "");
        EXPECT_TRUE(RingTexts().empty());
        EXPECT_EQ(szSecretIDList[0][0], 0);
        EXPECT_EQ(szChatHistory[0][0], 0);
    }
}

TEST_F(ChatTest, AStatusBitKeepsChatFromBeingSent) {
    ownStatus_ = kStatusChatBlocked | 0x0001;
    Send("/tom hi");
    EXPECT_EQ(QueueBytes(), "");
    EXPECT_EQ(RingTexts(), std::vector<std::string>{"L125"});
    EXPECT_EQ(aChatLine[iChatOldest].m_dwColor, 0x12FF00u);
    // The line was typed all the same: its name and the line are remembered.
    EXPECT_STREQ(szSecretIDList[0], "tom");
    EXPECT_STREQ(szChatHistory[0], "/tom hi");
    // Commands still work.
    bEnableSound = 1;
    Send("/sound");
    EXPECT_EQ(bEnableSound, 0u);
    ownStatus_ = 0x3FFF;
    Send("free");
    EXPECT_EQ(QueueBytes(), ChatRequest(0x0107, "free"));
    bEnableSound = 1;
}

TEST_F(ChatTest, SlashLinesNameTheWhisperTarget) {
    struct Case {
        const char* line;
        const char* front; // szSecretIDList[0] afterwards
    };
    const Case cases[] = {
        {"/tom hello", "tom"},
        {"/Where", "Where"}, // not a command in that case: chat, and a name
        {"/fourteen_bytes hi", "fourteen_bytes"},
        {"/fifteen_bytes_x hi", "fourteen_bytes"}, // longer than an entry: not taken
        {"/", "fourteen_bytes"},                   // no name at all
        {"/ hi", "fourteen_bytes"},
        {"/amy", "amy"},       // the word may end the line
        {"/tom again", "amy"}, // known already: stays in its place
        {"/help", "amy"},      // a command names nobody
        {"/where", "amy"},
        {"no slash", "amy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Send(c.line);
        EXPECT_STREQ(szSecretIDList[0], c.front);
    }
    EXPECT_STREQ(szSecretIDList[1], "fourteen_bytes");
    EXPECT_STREQ(szSecretIDList[2], "Where");
    EXPECT_STREQ(szSecretIDList[3], "tom");
    EXPECT_EQ(szSecretIDList[4][0], 0);
}

TEST_F(ChatTest, WhisperAndHistoryListRules) {
    // Whisper names: twenty at most, the oldest falls off; selecting moves one to the front.
    for (int i = 0; i < 21; ++i)
        SecretNameAdd(("n" + std::to_string(i)).c_str());
    EXPECT_STREQ(szSecretIDList[0], "n20");
    EXPECT_STREQ(szSecretIDList[19], "n1");
    SecretNameAdd("n5"); // a duplicate is not moved
    EXPECT_STREQ(szSecretIDList[0], "n20");
    EXPECT_STREQ(szSecretIDList[15], "n5");
    SecretNameSelect(15);
    EXPECT_STREQ(szSecretIDList[0], "n5");
    EXPECT_STREQ(szSecretIDList[1], "n20");
    EXPECT_STREQ(szSecretIDList[15], "n6");
    EXPECT_STREQ(szSecretIDList[16], "n4");
    for (int bad : {-1, 20, 0})
        SecretNameSelect(bad);
    EXPECT_STREQ(szSecretIDList[0], "n5");

    // History: the same line twice is one entry; a line that repeats the beginning of one
    // is not added; a longer one is.
    Send("hello world");
    Send("hello world");
    Send("hello");
    Send("hel");
    EXPECT_STREQ(szChatHistory[0], "hello world");
    EXPECT_EQ(szChatHistory[1][0], 0);
    Send("hello world and more");
    EXPECT_STREQ(szChatHistory[0], "hello world and more");
    Send("/fog");
    EXPECT_STREQ(szChatHistory[0], "/fog"); // commands can be recalled
    for (int i = 0; i < 12; ++i)
        ChatHistoryAdd(("line " + std::to_string(i) + "!").c_str());
    EXPECT_STREQ(szChatHistory[0], "line 11!");
    EXPECT_STREQ(szChatHistory[9], "line 2!");
    ChatHistoryRecall(9);
    EXPECT_STREQ(szChatHistory[0], "line 2!");
    EXPECT_STREQ(szChatHistory[1], "line 11!");
    EXPECT_STREQ(szChatHistory[9], "line 3!");
    ChatHistoryRecall(10);
    ChatHistoryRecall(-1);
    ChatHistoryAdd("");
    EXPECT_STREQ(szChatHistory[0], "line 2!");
    bEnableFog = 1;
}

TEST_F(ChatTest, HelpAndPosition) {
    Send("/help");
    Send("/h");
    EXPECT_EQ(RingTexts(), (std::vector<std::string>{"help one", "help three", "help last",
                                                     "help one", "help three", "help last"}));
    for (int i = iChatOldest; i != iChatWrite; ++i)
        EXPECT_EQ(aChatLine[i].m_dwColor, 0xFFFFFFu);

    struct Case {
        int map;
        float x, z;
        bool own;
        const char* answer; // "" for none
    };
    const Case cases[] = {
        {3, 12.7f, 40.2f, true, "map Town (03Town) at 12,40"},
        {33, -1.5f, 0.0f, true, "map Last (33Last) at -1,0"},
        {3, NAN, 1e20f, true, "map Town (03Town) at 0,2147483647"},
        {3, 1.0f, 1.0f, false, ""}, // no own actor
        {34, 1.0f, 1.0f, true, ""}, // no such map
        {-1, 1.0f, 1.0f, true, ""},
        {127, 1.0f, 1.0f, true, ""},
    };
    maps_[3] = {"Town", "03Town"};
    maps_[33] = {"Last", "33Last"};
    maps_[34] = maps_[127] = maps_[-1] = {"Ghost", "Ghost"}; // never asked for
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        RingClear();
        iMapNumber = c.map;
        ownX_ = c.x, ownZ_ = c.z, ownPresent_ = c.own;
        Send("/where");
        if (c.answer[0]) {
            EXPECT_EQ(RingTexts(), std::vector<std::string>{c.answer});
            EXPECT_EQ(aChatLine[iChatOldest].m_dwColor, 0x12FF00u);
        } else {
            EXPECT_TRUE(RingTexts().empty());
        }
    }
    EXPECT_EQ(QueueBytes(), "");
}

TEST_F(ChatTest, MapMusicStaysInsideItsTable) {
    char saved[kMapMusicEntries][64];
    memcpy(saved, aMapMusic, sizeof saved);
    char savedDir[MAX_PATH];
    memcpy(savedDir, szCurrentDir, sizeof savedDir);
    snprintf(szCurrentDir, sizeof szCurrentDir, "C:\\Game");
    strcpy(aMapMusic[1], "01.mp3");
    strcpy(aMapMusic[33], "33.mp3");
    aMapMusic[2][0] = 0;
    char path[MAX_PATH + 80];
    EXPECT_EQ(MapMusicPath(0, path, sizeof path), 1u);
    EXPECT_STREQ(path, "C:\\Game\\BGM\\01.mp3");
    EXPECT_EQ(MapMusicPath(32, path, sizeof path), 1u);
    EXPECT_STREQ(path, "C:\\Game\\BGM\\33.mp3");
    for (int map : {33, 34, 127, -1, 1}) { // past the table, before it, an empty entry
        EXPECT_EQ(MapMusicPath(map, path, sizeof path), 0u) << map;
        EXPECT_STREQ(path, "");
    }
    EXPECT_EQ(MapMusicPath(0, path, 10), 0u); // a path that does not fit is not cut
    // "/music" on the last map turns the music on without reaching past the table.
    bEnableMusic = 0;
    iMapNumber = 33;
    Send("/music");
    EXPECT_EQ(bEnableMusic, 1u);
    EXPECT_EQ(RingTexts(), std::vector<std::string>{"L806"});
    memcpy(aMapMusic, saved, sizeof saved);
    memcpy(szCurrentDir, savedDir, sizeof savedDir);
}

TEST_F(ChatTest, SellSetsUpThePersonalShopOnce) {
    iPersonalShopState = 0;
    for (int i = 0; i < kPersonalShopRows; ++i) {
        aPersonalShopSlot[i] = i;
        aPersonalShopPrice[i] = 100 + i;
    }
    Send("/sell");
    EXPECT_EQ(iPersonalShopState, 1);
    for (int i = 0; i < kPersonalShopRows; ++i) {
        EXPECT_EQ(aPersonalShopSlot[i], -1);
        EXPECT_EQ(aPersonalShopPrice[i], 0u);
    }
    aPersonalShopSlot[2] = 7;
    aPersonalShopPrice[2] = 500;
    Send("/sell"); // being set up: nothing changes
    EXPECT_EQ(aPersonalShopSlot[2], 7);
    EXPECT_EQ(aPersonalShopPrice[2], 500u);
    iPersonalShopState = 2;
    Send("/sell"); // open: nothing either
    EXPECT_EQ(aPersonalShopSlot[2], 7);
    EXPECT_EQ(QueueBytes(), "");
    iPersonalShopState = 0;
}

TEST_F(ChatTest, NewCharacterNames) {
    struct Case {
        const char* name;
        int ok;
    };
    const Case cases[] = {
        {"abGMcd", 0},
        {"ab", 0}, // too short
        {"", 0},
        {"abc", 1},
        {"xgmx", 0},
        {"Gmx", 0},
        {"xxgM", 0},
        {"g m", 1},
        {"mg mg", 1},
        {"\xA4\x47mx", 1}, // a trail byte that reads as "G", then "m"
        {"x\xA4\x67m", 1}, // a trail byte that reads as "g", then "m"
        {"\xA4\xA4gm", 0}, // letters after a whole character count
        {"ab\xA4", 1},     // a lone lead byte at the end
        {"\xA4\xA4", 0},   // one Big5 character is two bytes
        {"\xA4\xA4\xA4\xA4", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharNameCheck(c.name), c.ok) << c.name;
    EXPECT_EQ(CharNameCheck(nullptr), 0);
    EXPECT_EQ(CharNameCheck(std::string(100, 'a').c_str()), 1);
}

} // namespace
