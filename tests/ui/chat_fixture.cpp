/*
 * Builds the small world each chat test runs in and takes it down again. SetUp splits a generated
 * message table, empties the chat lists, points the actor and map hooks at fakes and allocates the
 * network buffers; TearDown frees these and puts the real hooks back. The fakes answer from the
 * static members of ChatTest, which a test changes before it sends a line. Results are then read
 * back from the chat ring and the send queue.
 */
#include "tests/ui/chat_fixture.h"

#include "engine/text_renderer.h"
#include "net/net.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/chat.h"
#include "ui/ui_state.h"
#include "world/world.h"

#include <cstring>

// Static because the hooks are plain function pointers with no test object to reach; values
// outlive a test, so SetUp resets each one.
std::map<WORD, FakeActor> ChatTest::actors_;
WORD ChatTest::ownStatus_;
bool ChatTest::ownPresent_;
float ChatTest::ownX_, ChatTest::ownZ_;
std::map<int, std::pair<std::string, std::string>> ChatTest::maps_;

namespace {

char gBlock[kMessageBlockSize + 1];

DWORD FakeSpeakerName(WORD id, char* name, size_t size) {
    auto it = ChatTest::actors_.find(id);
    if (it == ChatTest::actors_.end()) return 0;
    snprintf(name, size, "%s", it->second.name.c_str());
    return 1;
}

// The text is kept up to its terminator and the length as passed, so a test can compare the two.
// An unknown id is ignored.
void FakeBalloonSet(WORD id, const char* message, int len, int lines, int time) {
    auto it = ChatTest::actors_.find(id);
    if (it == ChatTest::actors_.end()) return;
    it->second.speech = message;
    it->second.len = len;
    it->second.lines = lines;
    it->second.time = time;
    ++it->second.balloons;
}

WORD FakeOwnStatus() {
    return ChatTest::ownStatus_;
}

DWORD FakeOwnPosition(float* x, float* z) {
    if (!ChatTest::ownPresent_) return 0;
    *x = ChatTest::ownX_;
    *z = ChatTest::ownZ_;
    return 1;
}

// The pointers handed out belong to the strings in maps_ and hold only until that entry is changed
// or erased.
DWORD FakeMapNames(int map, const char** name, const char** file) {
    auto it = ChatTest::maps_.find(map);
    if (it == ChatTest::maps_.end()) return 0;
    *name = it->second.first.c_str();
    *file = it->second.second.c_str();
    return 1;
}

} // namespace

// Numbers count from 1. A line without a special text names itself, so 117 gives "L117" and an
// answer shows which line it came from.
std::string ChatTestLine(int n) {
    if (n == 29) return "help one";
    if (n == 31) return "help three";
    if (n == 92) return "help last";
    if (n > 29 && n < 92) return ""; // the rest of the help is empty and skipped
    if (n == 94) return "map %s (%s) at %d,%d";
    // A line break inside the line becomes CR LF in the table.
    if (n == 95) return "log %04d-%02d-%02d %02d:%02d:%02d\\nby orvane";
    if (n == 96) return "saved %s";
    if (n == 97) return "cannot save %s";
    return "L" + std::to_string(n);
}

void ChatTest::SetUp() {
    std::string bytes;
    for (int n = 1; n <= 900; ++n)
        bytes += ChatTestLine(n) + "\r\n";
    memset(gBlock, 0, sizeof gBlock);
    memcpy(gBlock, bytes.data(), bytes.size());
    pMessageText = gBlock;
    dwMessageSize = static_cast<DWORD>(bytes.size());
    MessageTableSplit(gBlock, dwMessageSize);

    iCharWidth = 6, iCharHeight = 12;
    pTextRenderer = TextRendererCreate(nullptr);
    ASSERT_NE(pTextRenderer, nullptr);
    ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);

    RingClear();
    memset(szSecretIDList, 0, sizeof szSecretIDList);
    memset(szChatHistory, 0, sizeof szChatHistory);
    iSecretCursor = iChatHistoryCursor = -1;
    memset(szBanner, 0, sizeof szBanner);
    iBannerTime = 0;

    actors_.clear();
    ownStatus_ = 0;
    ownPresent_ = true;
    ownX_ = ownZ_ = 0.0f;
    pfnActorSpeakerName = FakeSpeakerName;
    pfnActorBalloonSet = FakeBalloonSet;
    pfnOwnActorStatus = FakeOwnStatus;
    pfnOwnActorPosition = FakeOwnPosition;
    pfnMapNamesGet = FakeMapNames;
    maps_.clear();

    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
    // The two bytes differ, so a swapped byte order shows: the id goes out as 07 01.
    wOwnActorId = 0x0107;
    iMapNumber = 0;
    ASSERT_EQ(NetBuffersAlloc(), 1u);
    SendQueueReset();
}

void ChatTest::TearDown() {
    SendQueueReset();
    NetBuffersFree();
    wOwnActorId = 0xFFFF;
    iClientPhase = PHASE_LOGO;
    iClientState = STATE_LOGO_LOAD;
    iMapNumber = 0;
    pfnActorSpeakerName = ActorSpeakerName;
    pfnActorBalloonSet = ActorBalloonSet;
    pfnOwnActorStatus = OwnActorStatus;
    pfnOwnActorPosition = OwnActorPosition;
    pfnMapNamesGet = MapNamesGet;
    TextRendererDelete(pTextRenderer);
    pTextRenderer = nullptr;
    RingClear();
    pMessageText = nullptr; // the block is static
    dwMessageSize = 0;
}

void ChatTest::RingClear() {
    memset(aChatLine, 0, sizeof aChatLine);
    iChatWrite = iChatOldest = iChatView = iChatThumb = iChatLineCount = 0;
    iChatShowLines = kChatShowLinesMin;
    fChatScrollRatio = 0.0f;
}

std::vector<std::string> ChatTest::RingTexts() {
    std::vector<std::string> out;
    // Equal indices mean an empty ring, which is the state RingClear leaves.
    for (int i = iChatOldest; i != iChatWrite; i = (i + 1) % kChatLines)
        out.emplace_back(aChatLine[i].m_szText);
    return out;
}

std::vector<std::string> ChatTest::ShownTexts() {
    std::vector<std::string> out;
    for (int k = iChatShowLines; k >= 1; --k) {
        // The remainder of a negative number is negative in C++, so the size is added before the
        // second one: view 0 with k 1 gives -1, then kChatLines - 1, the last slot.
        const int i = ((iChatView - k) % kChatLines + kChatLines) % kChatLines;
        out.emplace_back(aChatLine[i].m_szText);
    }
    return out;
}

std::string ChatTest::QueueBytes() {
    // The length is passed because requests contain zero bytes, at which a plain C string would
    // end.
    return std::string(reinterpret_cast<const char*>(pSendQueue),
                       static_cast<size_t>(iSendQueueLen));
}
