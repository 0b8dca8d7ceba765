// The keys: one table of every key, with and without SHIFT and CONTROL, in each state and
// with the chat box active or not, to what it does; the chat line's send and its recall of
// typed lines and whisper names; the keys that act once per press under auto-repeat; the
// window keys that depend on other windows; the minimap's modes; and quitting with F12.
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/snapshot.h"
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/state_fixture.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr WORD kOwnId = 7;
constexpr UINT kVkF9 = VK_F1 + 8, kVkF10 = VK_F1 + 9, kVkF11 = VK_F1 + 10;

// What the keyboard called outside, in order.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
void Call(const std::string& what) {
    Calls().push_back(what);
}

void FakeEmote(int emote) {
    Call("emote " + std::to_string(emote));
}
void FakeInsertKey() {
    Call("insert");
}
void FakeSecondName() {
    Call("second name");
}
void FakeAmount() {
    Call("amount");
}
void FakeShortCut(int slot) {
    Call("quick slot " + std::to_string(slot));
}
DWORD FakeShot() {
    Call("screenshot");
    return 1;
}
void FakeTradeCancel() {
    Call("trade cancel");
}
void FakePartyAnswer(int a) {
    Call("party " + std::to_string(a));
}
void FakeGuildAnswer(int a) {
    Call("guild " + std::to_string(a));
}
void FakeTradeAnswer(int a) {
    Call("trade " + std::to_string(a));
}
void FakeCharSave() {
    Call("character saved");
}
void FakeLayoutSave() {
    Call("layout saved");
}
void FakeSound(int id, DWORD loop) {
    Call("sound " + std::to_string(id) + (loop ? " looping" : ""));
}

enum : int { kNone = 0, kShift = 1, kCtrl = 2 };

// Everything a key may change, to tell what one did.
struct Seen {
    DWORD phase = 0, state = 0;
    int label = 0, mapMode = 0;
    DWORD mapAlpha = 0;
    float dist = 0;
    int open[kWindowIds] = {};
    int itemX = 0;
    std::string box[kEditBoxes];
    int active = 0;
    int server = 0, slot = 0;
    int secret = 0, history = 0;
    std::string queued;
};

class KeyboardTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        pfnReqEmote = FakeEmote;
        pfnReqInsertKey = FakeInsertKey;
        pfnReqSetSecondName = FakeSecondName;
        pfnDragAmountConfirm = FakeAmount;
        pfnShortCutUse = FakeShortCut;
        pfnScreenShotSave = FakeShot;
        pfnReqTradeCancel = FakeTradeCancel;
        pfnReqPartyAnswer = FakePartyAnswer;
        pfnReqGuildAnswer = FakeGuildAnswer;
        pfnReqTradeAnswer = FakeTradeAnswer;
        pfnCharSettingsSave = FakeCharSave;
        pfnWindowLayoutSave = FakeLayoutSave;
        pfnKeySound = FakeSound;
        savedMiniMap_ = pSprMiniMap;
        ScreenQuadCtor(&miniMap_, nullptr);
        pSprMiniMap = &miniMap_;
        Play();
    }
    void TearDown() override {
        pfnReqEmote = ReqEmote;
        pfnReqInsertKey = ReqInsertKey;
        pfnReqSetSecondName = ReqSetSecondName;
        pfnDragAmountConfirm = DragAmountConfirm;
        pfnShortCutUse = ShortCutUse;
        pfnScreenShotSave = ScreenShotSave;
        pfnReqTradeCancel = ReqTradeCancel;
        pfnReqPartyAnswer = ReqPartyAnswer;
        pfnReqGuildAnswer = ReqGuildAnswer;
        pfnReqTradeAnswer = ReqTradeAnswer;
        pfnCharSettingsSave = CharSettingsSave;
        pfnWindowLayoutSave = WindowLayoutSave;
        pfnKeySound = SoundPlay;
        pSprMiniMap = savedMiniMap_;
        Calls().clear();
        ListsClear();
        WindowLayoutLoad();
        wOwnActorId = 0xFFFF;
        iLabelMode = 0;
        iRaidaMapMode = 2;
        bDebugMode = 0;
        bCtrlDown = bShiftDown = 0;
        StateTest::TearDown();
    }

    static void ListsClear() {
        memset(szSecretIDList, 0, sizeof szSecretIDList);
        memset(szChatHistory, 0, sizeof szChatHistory);
        iSecretCursor = iChatHistoryCursor = -1;
    }

    // Play as its start leaves it: the boxes of play with their limits, the chat box active,
    // the own actor in the world, the camera at its start, no key held.
    void Play() {
        StateGlobalsReset();
        Enter(PHASE_PLAY, STATE_PLAY);
        wOwnActorId = kOwnId;
        WindowLayoutLoad();
        EditBoxSetLimit(EDIT_CHAT, 240);
        EditBoxSetLimit(EDIT_SECOND_NAME, 14);
        EditBoxSetLimit(EDIT_AMOUNT, 14);
        EditBoxActivate(EDIT_CHAT, 1);
        bEditEnable = 1;
        ListsClear();
        iLabelMode = 0;
        iRaidaMapMode = 2;
        ScreenQuadSetAlpha(pSprMiniMap, 191);
        fCameraDist = 80.0f;
        fCameraDistMax = 90.0f;
        fCameraDistMin = 50.0f;
        bDebugMode = 0;
        bCtrlDown = bShiftDown = 0;
        Calls().clear();
        TestQueueClear();
    }

    // Types text into the active box as KeyChar does.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            KeyChar(window_, static_cast<BYTE>(*c));
    }
    void Key(UINT vk) {
        KeyDown(window_, vk);
        KeyUp(window_, vk);
    }
    void CtrlKey(UINT vk) {
        KeyDown(window_, VK_CONTROL);
        Key(vk);
        KeyUp(window_, VK_CONTROL);
    }

    static std::string Box(int id) { return std::string(szEditText[id]); }
    static std::string Show(int id) { return std::string(szEditShow[id]); }

    Seen Look() const {
        Seen s;
        s.phase = iClientPhase;
        s.state = iClientState;
        s.label = iLabelMode;
        s.mapMode = iRaidaMapMode;
        s.mapAlpha = miniMap_.m_stCorner[0].color >> 24;
        s.dist = fCameraDist;
        for (int id = 0; id < kWindowIds; ++id)
            s.open[id] = aWindow[id].m_bOpen;
        s.itemX = aWindow[CnltItem].m_iX;
        for (int id = 0; id < kEditBoxes; ++id)
            s.box[id] = Box(id);
        s.active = iEditActive;
        s.server = iServerIndex;
        s.slot = iCharIndex;
        s.secret = iSecretCursor;
        s.history = iChatHistoryCursor;
        s.queued = Queued();
        return s;
    }

    // One press and release of vk with the modifiers held around it: what it did, the calls
    // out first, then what changed.
    std::string Press(UINT vk, int mods) {
        const Seen before = Look();
        Calls().clear();
        TestQueueClear();
        if (mods & kShift) KeyDown(window_, VK_SHIFT);
        if (mods & kCtrl) KeyDown(window_, VK_CONTROL);
        Key(vk);
        if (mods & kCtrl) KeyUp(window_, VK_CONTROL);
        if (mods & kShift) KeyUp(window_, VK_SHIFT);
        const Seen after = Look();
        std::vector<std::string> said = Calls();
        if (after.phase == PHASE_EXIT && after.state == STATE_EXIT_REQUEST &&
            before.state != STATE_EXIT_REQUEST)
            said.push_back("quit");
        else if (after.state != before.state)
            said.push_back("state " + std::to_string(after.state));
        if (after.label != before.label) said.push_back("labels " + std::to_string(after.label));
        if (after.mapMode != before.mapMode || after.mapAlpha != before.mapAlpha)
            said.push_back("minimap " + std::to_string(after.mapMode) + " alpha " +
                           std::to_string(after.mapAlpha));
        if (after.dist != before.dist) {
            std::ostringstream d;
            d << "distance " << after.dist;
            said.push_back(d.str());
        }
        for (int id = 0; id < kWindowIds; ++id)
            if (after.open[id] != before.open[id])
                said.push_back((after.open[id] ? "open " : "close ") +
                               std::string(aWindowNames[id] + 4)); // without "Cnlt"
        if (after.itemX != before.itemX) said.push_back("layout reset");
        for (int id = 0; id < kEditBoxes; ++id)
            if (after.box[id] != before.box[id])
                said.push_back("box " + std::to_string(id) + " '" + after.box[id] + "'");
        if (after.active != before.active) said.push_back("active " + std::to_string(after.active));
        if (after.server != before.server) said.push_back("server " + std::to_string(after.server));
        if (after.slot != before.slot) said.push_back("slot " + std::to_string(after.slot));
        if (after.queued != before.queued)
            said.push_back("queued " + std::to_string(after.queued.size()) + " bytes");
        if (TestQueuedCount(WM_MOUSEMOVE) > 0) said.push_back("cursor refresh");
        std::string out;
        for (const std::string& s : said)
            out += (out.empty() ? "" : ", ") + s;
        return out;
    }

    ScreenQuad miniMap_{};
    ScreenQuad* savedMiniMap_ = nullptr;
};

// ---- The table ---------------------------------------------------------------------------

struct NamedState {
    const char* name;
    DWORD phase, state;
};
const NamedState kStates[] = {
    {"logo", PHASE_LOGO, STATE_LOGO_SHOW},
    {"login", PHASE_LOGIN, STATE_LOGIN_DIALOG},
    {"servers", PHASE_LOGIN, STATE_SERVER_LIST},
    {"slots", PHASE_CHARACTER, STATE_CHAR_SELECT},
    {"create", PHASE_CHARACTER, STATE_CHAR_CREATE},
    {"loading", PHASE_LOADING, STATE_MAP_WAIT},
    {"play", PHASE_PLAY, STATE_PLAY},
    {"leaving", PHASE_PLAY, STATE_LEAVE_WAIT},
    {"exit", PHASE_EXIT, STATE_EXIT_POSTED},
};

// One row: a key with CONTROL held or not, in the states named (space-separated, or
// "others" for every state but play) and, in play, with the chat box ('c'), the second-name
// box ('s'), the amount box ('a') or either of the first two ('*') active. Every row runs
// without and with SHIFT, which no key asks for.
struct KeyRow {
    const char* states;
    char box;
    UINT vk;
    int mods;
    const char* effect;
};

const KeyRow kKeyRows[] = {
    // Editing: BACK in every state with a box that takes text.
    {"play", '*', VK_BACK, kNone, "*back"},
    {"play", '*', VK_BACK, kCtrl, "*back"},
    {"login", 0, VK_BACK, kNone, "box 0 'a'"},
    {"create", 0, VK_BACK, kNone, "box 2 'a'"},
    {"logo servers slots loading leaving exit", 0, VK_BACK, kNone, ""},
    // TAB: the login boxes before play, the label mode in play.
    {"login", 0, VK_TAB, kNone, "active 1"},
    {"play", '*', VK_TAB, kNone, "labels 1"},
    {"play", '*', VK_TAB, kCtrl, "labels 1"},
    {"logo servers slots create loading leaving exit", 0, VK_TAB, kNone, ""},
    // RETURN: the logo skipped; in play the active box's own answer.
    {"logo", 0, VK_RETURN, kNone, "state 2"},
    {"play", 'c', VK_RETURN, kNone, "box 3 '', queued 14 bytes"},
    {"play", 'c', VK_RETURN, kCtrl, "box 3 '', queued 14 bytes"},
    {"play", 's', VK_RETURN, kNone, "second name"},
    {"play", 'a', VK_RETURN, kNone, "amount"},
    {"loading leaving exit", 0, VK_RETURN, kNone, ""},
    // Arrows: servers and slots before play, the chat box's recall in play.
    {"servers", 0, VK_UP, kNone, "server 2"},
    {"servers", 0, VK_DOWN, kNone, "server 1"},
    {"slots", 0, VK_LEFT, kNone, "slot 2"},
    {"slots", 0, VK_RIGHT, kNone, "slot 1"},
    {"play", 'c', VK_UP, kNone, "box 3 '/tom '"},
    {"play", 'c', VK_DOWN, kNone, "box 3 '/ann '"},
    {"play", 'c', VK_UP, kCtrl, "box 3 'hello'"},
    {"play", 'c', VK_DOWN, kCtrl, "box 3 'hello'"},
    {"play", 's', VK_UP, kNone, ""},
    {"play", 'a', VK_DOWN, kCtrl, ""},
    {"play", '*', VK_LEFT, kNone, ""},
    {"play", '*', VK_RIGHT, kNone, ""},
    {"logo login slots create loading leaving exit", 0, VK_UP, kNone, ""},
    {"logo login servers create loading leaving exit", 0, VK_LEFT, kNone, ""},
    // The camera, ESCAPE and INSERT in play.
    {"play", '*', VK_PRIOR, kNone, "distance 82"},
    {"play", '*', VK_NEXT, kNone, "distance 78"},
    {"play", '*', VK_NEXT, kCtrl, "distance 78"},
    {"play", '*', VK_ESCAPE, kNone, "close Skill, cursor refresh"},
    {"play", '*', VK_INSERT, kNone, "insert"},
    {"play", '*', VK_INSERT, kCtrl, "insert"},
    {"others", 0, VK_PRIOR, kNone, ""},
    {"others", 0, VK_ESCAPE, kNone, ""},
    {"others", 0, VK_INSERT, kNone, ""},
    // Emotes: digits, minus and equals with CONTROL; without it they are typed text.
    {"play", '*', '1', kCtrl, "emote 1"},
    {"play", '*', '9', kCtrl, "emote 9"},
    {"play", '*', '0', kCtrl, "emote 10"},
    {"play", '*', VK_OEM_MINUS, kCtrl, "emote 11"},
    {"play", '*', VK_OEM_PLUS, kCtrl, "emote 12"},
    {"play", '*', '1', kNone, ""},
    {"play", '*', VK_OEM_MINUS, kNone, ""},
    {"others", 0, '1', kCtrl, ""},
    // Window keys with CONTROL, each with the click; the minimap and the layout.
    {"play", '*', 'E', kCtrl, "sound 0, open EQ"},
    {"play", '*', 'F', kCtrl, "sound 0, close ShortCut"},
    {"play", '*', 'G', kCtrl, "sound 0, open GuildInfo"},
    {"play", '*', 'I', kCtrl, "sound 0, open Item"},
    {"play", '*', 'K', kCtrl, "sound 0, close Skill"},
    {"play", '*', 'P', kCtrl, "sound 0, open PartyInfo"},
    {"play", 'c', 'S', kCtrl, "sound 0, open State"},
    {"play", '*', 'M', kCtrl, "minimap 3 alpha 255"},
    {"play", '*', 'R', kCtrl, "layout reset"},
    {"play", '*', 'E', kNone, ""},
    {"play", '*', 'M', kNone, ""},
    {"play", '*', 'Q', kCtrl, ""},
    {"others", 0, 'E', kCtrl, ""},
    {"others", 0, 'M', kCtrl, ""},
    // Quick slots, the screenshot and quitting.
    {"play", '*', VK_F1, kNone, "quick slot 0"},
    {"play", '*', VK_F1, kCtrl, "quick slot 0"},
    {"play", '*', VK_F1 + 7, kNone, "quick slot 7"},
    {"play", '*', kVkF9, kNone, "quick slot 8"},
    {"play", '*', kVkF10, kNone, ""},
    {"others", 0, VK_F1, kNone, ""},
    {"play others", 0, kVkF11, kNone, "screenshot"},
    {"play others", 0, kVkF11, kCtrl, "screenshot"},
    {"play", '*', VK_F12, kNone, "character saved, layout saved, quit"},
    {"logo login servers slots create loading leaving", 0, VK_F12, kNone, "quit"},
    {"exit", 0, VK_F12, kNone, ""},
    // The modifiers alone.
    {"play others", 0, VK_SHIFT, kNone, ""},
    {"play others", 0, VK_CONTROL, kNone, ""},
};

bool RowHasState(const KeyRow& r, const NamedState& s) {
    std::istringstream words(r.states);
    std::string w;
    while (words >> w)
        if (w == s.name || (w == "others" && s.state != STATE_PLAY)) return true;
    return false;
}

TEST_F(KeyboardTest, EveryKeyInEveryStateDoesWhatItsRowSays) {
    for (const KeyRow& r : kKeyRows) {
        bool ran = false;
        for (const NamedState& s : kStates) {
            if (!RowHasState(r, s)) continue;
            std::string boxes = s.state != STATE_PLAY ? std::string(1, '-')
                                : r.box == '*'        ? std::string("cs")
                                                      : std::string(1, r.box);
            for (char box : boxes)
                for (int shift = 0; shift < 2; ++shift) {
                    const int mods = r.mods | (shift ? kShift : kNone);
                    SCOPED_TRACE(std::string(s.name) + " box " + box + " key " +
                                 std::to_string(r.vk) + (mods & kCtrl ? " CONTROL" : "") +
                                 (mods & kShift ? " SHIFT" : ""));
                    // The scene: in play the quick bar and the skill window open, "hi" in
                    // the chat box and "nm" in the second-name box, two whisper names, one
                    // typed line and the inventory off its place; before play the screen's
                    // own box with "ab" where it has one, three servers, the first slot.
                    Play();
                    WindowOpen(CnltShortCut);
                    WindowOpen(CnltSkill);
                    aWindow[CnltItem].m_iX = 3;
                    strcpy(szSecretIDList[0], "tom");
                    strcpy(szSecretIDList[1], "ann");
                    strcpy(szChatHistory[0], "hello");
                    iEditActive = EDIT_SECOND_NAME;
                    Type("nm");
                    iEditActive = EDIT_CHAT;
                    Type("hi");
                    if (s.state == STATE_PLAY) {
                        if (box == 's') EditBoxActivate(EDIT_SECOND_NAME, 0);
                        if (box == 'a') EditBoxActivate(EDIT_AMOUNT, 0);
                    } else {
                        // Before play: the screen's own box, when it has one.
                        Enter(s.phase, s.state);
                        bEditEnable = 0;
                        iServerCount = 3;
                        iServerIndex = 0;
                        iCharIndex = 0;
                        const int own = s.state == STATE_LOGIN_DIALOG  ? EDIT_LOGIN_ID
                                        : s.state == STATE_CHAR_CREATE ? EDIT_CHAR_NAME
                                                                       : -1;
                        if (own >= 0) {
                            EditBoxActivate(own, 1);
                            bEditEnable = 1;
                            Type("ab");
                        }
                    }
                    std::string want = r.effect;
                    if (want == "*back") want = box == 's' ? "box 4 'n'" : "box 3 'h'";
                    EXPECT_EQ(Press(r.vk, mods), want);
                    ran = true;
                }
        }
        EXPECT_TRUE(ran) << "row of key " << r.vk << " names no state: " << r.states;
    }
}

// ---- The chat line -----------------------------------------------------------------------

TEST_F(KeyboardTest, RecallWalksBothListsAndPassesOverEmptyEntries) {
    strcpy(szSecretIDList[0], "tom");
    strcpy(szSecretIDList[1], "ann");
    strcpy(szSecretIDList[2], "bob");
    // UP three times from the start: entries 0, 1 and 2; DOWN goes back to 1.
    const char* ups[] = {"/tom ", "/ann ", "/bob "};
    for (int i = 0; i < 3; ++i) {
        Key(VK_UP);
        EXPECT_EQ(iSecretCursor, i);
        EXPECT_EQ(Box(EDIT_CHAT), ups[i]);
        EXPECT_EQ(Show(EDIT_CHAT), std::string(ups[i]) + "_");
        EXPECT_EQ(aEditShowLen[EDIT_CHAT], 5);
    }
    Key(VK_DOWN);
    EXPECT_EQ(iSecretCursor, 1);
    EXPECT_EQ(Box(EDIT_CHAT), "/ann ");
    // Past the last name UP comes round to the first; DOWN from the first to the last name,
    // never onto the empty entries between.
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(iSecretCursor, 0);
    EXPECT_EQ(Box(EDIT_CHAT), "/tom ");
    Key(VK_DOWN);
    EXPECT_EQ(iSecretCursor, 2);
    EXPECT_EQ(Box(EDIT_CHAT), "/bob ");
    // A full list walks every entry: DOWN from none is entry 19, UP from 19 is entry 0.
    for (int i = 0; i < kSecretIDCount; ++i)
        snprintf(szSecretIDList[i], kSecretIDSize, "n%02d", i);
    iSecretCursor = -1;
    Key(VK_DOWN);
    EXPECT_EQ(iSecretCursor, 19);
    EXPECT_EQ(Box(EDIT_CHAT), "/n19 ");
    Key(VK_UP);
    EXPECT_EQ(iSecretCursor, 0);
    // A 14-byte name fits "/name " in the box.
    strcpy(szSecretIDList[1], "abcdefghijklmn");
    Key(VK_UP);
    EXPECT_EQ(Box(EDIT_CHAT), "/abcdefghijklmn ");

    // CONTROL with UP and DOWN walks the typed lines, the whisper cursor staying.
    iSecretCursor = -1;
    KeyDown(window_, VK_CONTROL);
    Key(VK_UP);
    EXPECT_EQ(iChatHistoryCursor, -1);
    EXPECT_EQ(Box(EDIT_CHAT), "") << "an empty history clears the box";
    EXPECT_EQ(Show(EDIT_CHAT), "_");
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 0);
    strcpy(szChatHistory[0], "third");
    strcpy(szChatHistory[1], "second");
    strcpy(szChatHistory[2], "first");
    Key(VK_DOWN);
    EXPECT_EQ(iChatHistoryCursor, 2) << "the oldest line, not the empty entry 9";
    EXPECT_EQ(Box(EDIT_CHAT), "first");
    Key(VK_UP);
    EXPECT_EQ(iChatHistoryCursor, 0) << "round past the newest";
    Key(VK_UP);
    EXPECT_EQ(Box(EDIT_CHAT), "second");
    EXPECT_EQ(Show(EDIT_CHAT), "second_");
    EXPECT_EQ(iSecretCursor, -1);
    // A line longer than the box's limit leaves it empty rather than cut.
    memset(szChatHistory[3], 'x', 250);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(iChatHistoryCursor, 3);
    EXPECT_EQ(Box(EDIT_CHAT), "");
    EXPECT_EQ(Show(EDIT_CHAT), "_");
    KeyUp(window_, VK_CONTROL);

    // Another box active: the arrows do nothing.
    EditBoxActivate(EDIT_AMOUNT, 1);
    Key(VK_UP);
    EXPECT_EQ(Box(EDIT_AMOUNT), "");
    EXPECT_EQ(iChatHistoryCursor, 3);
}

TEST_F(KeyboardTest, TheWhisperCursorNeverRestsOnAnEmptyEntry) {
    strcpy(szSecretIDList[0], "tom");
    strcpy(szSecretIDList[1], "ann");
    // Up past the last name: the first again, not the empty third entry.
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(iSecretCursor, 0);
    EXPECT_EQ(Box(EDIT_CHAT), "/tom ");
    // The player empties the box and sends nothing: the whisper target is still tom.
    for (int i = 0; i < 5; ++i)
        Key(VK_BACK);
    EXPECT_EQ(Box(EDIT_CHAT), "");
    Key(VK_RETURN);
    EXPECT_STREQ(szSecretIDList[0], "tom");
    EXPECT_STREQ(szSecretIDList[1], "ann");
    EXPECT_EQ(iSecretCursor, -1);
    EXPECT_EQ(iSendQueueLen, 0);

    // Without any name the box is cleared and both cursors are let go; RETURN then moves no
    // empty entry in front of anything.
    ListsClear();
    strcpy(szChatHistory[0], "hello");
    KeyDown(window_, VK_CONTROL);
    Key(VK_UP);
    KeyUp(window_, VK_CONTROL);
    EXPECT_EQ(iChatHistoryCursor, 0);
    Key(VK_DOWN);
    EXPECT_EQ(Box(EDIT_CHAT), "");
    EXPECT_EQ(Show(EDIT_CHAT), "_");
    EXPECT_EQ(iSecretCursor, -1);
    EXPECT_EQ(iChatHistoryCursor, -1);
    strcpy(szSecretIDList[1], "late");
    Key(VK_RETURN);
    EXPECT_STREQ(szSecretIDList[0], "");
    EXPECT_STREQ(szSecretIDList[1], "late");
    EXPECT_EQ(iSendQueueLen, 0);
}

TEST_F(KeyboardTest, ReturnSendsTheLineAndBringsTheRecalledEntriesForward) {
    // A typed line goes out as chat and becomes the newest typed line.
    Type("hello");
    Key(VK_RETURN);
    const std::string chat = std::string("\x32\0\0\0\x64\0\0\0\x07\0\x05\0hello", 17);
    EXPECT_EQ(Queued(), chat);
    EXPECT_STREQ(szChatHistory[0], "hello");
    EXPECT_EQ(Box(EDIT_CHAT), "");
    EXPECT_EQ(Show(EDIT_CHAT), "_");
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 0);
    iSendQueueLen = 0;

    // RETURN on an empty box sends nothing but the recalled name still moves to the front.
    strcpy(szSecretIDList[0], "tom");
    strcpy(szSecretIDList[1], "ann");
    strcpy(szSecretIDList[2], "bob");
    Key(VK_UP);
    Key(VK_UP);
    for (int i = 0; i < 5; ++i)
        Key(VK_BACK);
    Key(VK_RETURN);
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_STREQ(szSecretIDList[0], "ann");
    EXPECT_STREQ(szSecretIDList[1], "tom");
    EXPECT_STREQ(szSecretIDList[2], "bob");
    EXPECT_EQ(iSecretCursor, -1);

    // A recalled name changed into a new one: the new name is the current target and the
    // recalled one comes next (sending first would have shifted the list under the cursor
    // and brought tom forward instead).
    Key(VK_DOWN);
    Key(VK_DOWN); // "/tom ", entry 1
    EXPECT_EQ(iSecretCursor, 1);
    for (int i = 0; i < 4; ++i)
        Key(VK_BACK);
    Type("zed hi");
    EXPECT_EQ(Box(EDIT_CHAT), "/zed hi");
    Key(VK_RETURN);
    EXPECT_STREQ(szSecretIDList[0], "zed");
    EXPECT_STREQ(szSecretIDList[1], "tom");
    EXPECT_STREQ(szSecretIDList[2], "ann");
    EXPECT_STREQ(szSecretIDList[3], "bob");
    EXPECT_EQ(iSendQueueLen, 19) << "the whisper line goes out as chat";
    iSendQueueLen = 0;

    // The same for typed lines: a recalled line sent unchanged moves to the front, a changed
    // one becomes the newest with the recalled one behind it.
    memset(szChatHistory, 0, sizeof szChatHistory);
    strcpy(szChatHistory[0], "c");
    strcpy(szChatHistory[1], "b");
    strcpy(szChatHistory[2], "a");
    KeyDown(window_, VK_CONTROL);
    Key(VK_UP);
    Key(VK_UP);
    KeyUp(window_, VK_CONTROL);
    EXPECT_EQ(Box(EDIT_CHAT), "b");
    Key(VK_RETURN);
    EXPECT_STREQ(szChatHistory[0], "b");
    EXPECT_STREQ(szChatHistory[1], "c");
    EXPECT_STREQ(szChatHistory[2], "a");
    KeyDown(window_, VK_CONTROL);
    Key(VK_DOWN); // "a", entry 2
    KeyUp(window_, VK_CONTROL);
    Type("x");
    Key(VK_RETURN);
    EXPECT_STREQ(szChatHistory[0], "ax");
    EXPECT_STREQ(szChatHistory[1], "a");
    EXPECT_STREQ(szChatHistory[2], "b");
    EXPECT_STREQ(szChatHistory[3], "c");
    EXPECT_EQ(iChatHistoryCursor, -1);
    iSendQueueLen = 0;

    // A command answers in the chat panel and sends nothing.
    Type("/where");
    Key(VK_RETURN);
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(Box(EDIT_CHAT), "");

    // Without an own actor nothing goes out, but the box still empties.
    wOwnActorId = 0xFFFF;
    Type("lost");
    Key(VK_RETURN);
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(Show(EDIT_CHAT), "_");
}

TEST_F(KeyboardTest, BackRemovesOneCharacterPerMessageAndBig5Whole) {
    // "a", a Big5 character and "b", with BACK held (three auto-repeated key-downs).
    PostMessageA(window_, WM_CHAR, 0xA4, 1);
    KeyChar(window_, 'a');
    KeyChar(window_, 0xA4);
    KeyChar(window_, 'b');
    EXPECT_EQ(Box(EDIT_CHAT), "a\xA4\xA4"
                              "b");
    KeyDown(window_, VK_BACK);
    EXPECT_EQ(Box(EDIT_CHAT), "a\xA4\xA4");
    EXPECT_EQ(Show(EDIT_CHAT), "a\xA4\xA4_");
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 3);
    KeyDown(window_, VK_BACK);
    EXPECT_EQ(Box(EDIT_CHAT), "a") << "both bytes of the character";
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 1);
    KeyDown(window_, VK_BACK);
    EXPECT_EQ(Show(EDIT_CHAT), "_");
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 0);
    KeyDown(window_, VK_BACK);
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 0);
    KeyUp(window_, VK_BACK);
    // A box that takes no text is not edited.
    Type("z");
    bEditEnable = 0;
    Key(VK_BACK);
    EXPECT_EQ(Box(EDIT_CHAT), "z");
}

// ---- Once per press ----------------------------------------------------------------------

TEST_F(KeyboardTest, OnceKeysActOncePerPressUnderAutoRepeat) {
    KeyDown(window_, VK_CONTROL);
    // CONTROL+E held: the equipment opens once and does not flicker with the repeats.
    for (int i = 0; i < 5; ++i)
        KeyDown(window_, 'E');
    EXPECT_EQ(WindowIsOpen(CnltEQ), 1u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound 0"}));
    KeyUp(window_, 'E');
    KeyDown(window_, 'E');
    EXPECT_EQ(WindowIsOpen(CnltEQ), 0u) << "released and pressed again, it closes";
    KeyUp(window_, 'E');
    KeyUp(window_, VK_CONTROL);
    // E pressed first, CONTROL after it while E repeats: the window opens with the first
    // repeat that has CONTROL, once.
    KeyDown(window_, 'E');
    KeyDown(window_, VK_CONTROL);
    KeyDown(window_, 'E');
    KeyDown(window_, 'E');
    EXPECT_EQ(WindowIsOpen(CnltEQ), 1u);
    KeyUp(window_, 'E');
    // Each once key, held through three repeats.
    Calls().clear();
    const UINT once[] = {'3', VK_OEM_PLUS, 'M', 'R', VK_INSERT, VK_F1 + 2, kVkF11, VK_ESCAPE};
    for (UINT vk : once) {
        for (int i = 0; i < 3; ++i)
            KeyDown(window_, vk);
        KeyUp(window_, vk);
    }
    KeyUp(window_, VK_CONTROL);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"emote 3", "emote 12", "insert", "quick slot 2",
                                                 "screenshot"}));
    EXPECT_EQ(iRaidaMapMode, 3) << "one step from 2";
    EXPECT_EQ(TestQueuedCount(WM_MOUSEMOVE), 1);
    EXPECT_EQ(WindowIsOpen(CnltEQ), 0u) << "ESCAPE closed it";
    // A change of screen lets every key go, so the next press acts.
    KeyDown(window_, VK_INSERT);
    KeyStatesReset();
    KeyDown(window_, VK_INSERT);
    EXPECT_EQ(Calls().back(), "insert");
    EXPECT_EQ(Calls().size(), 7u);

    // Keys that act on every message: the camera climbs to its limit and stays there, the
    // label mode steps round.
    for (int i = 0; i < 10; ++i)
        KeyDown(window_, VK_PRIOR);
    EXPECT_EQ(fCameraDist, 90.0f);
    for (int i = 0; i < 30; ++i)
        KeyDown(window_, VK_NEXT);
    EXPECT_EQ(fCameraDist, 50.0f);
    fCameraDist = 89.0f;
    KeyDown(window_, VK_PRIOR);
    EXPECT_EQ(fCameraDist, 90.0f) << "at most the largest distance";
    const int labels[] = {1, 2, 0, 1};
    for (int want : labels) {
        KeyDown(window_, VK_TAB);
        EXPECT_EQ(iLabelMode, want);
    }
}

TEST_F(KeyboardTest, F9IsLeftAloneInTheDebugBuild) {
    bDebugMode = 1;
    Key(kVkF9);
    Key(VK_F1 + 7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"quick slot 7"}));
}

// ---- Windows and the minimap -------------------------------------------------------------

TEST_F(KeyboardTest, WindowKeysThatDependOnOtherWindows) {
    // The inventory does not open over the trade's list or the composition; it always closes.
    const int blockers[] = {CnltTradeRight, CnltComposite};
    for (int blocker : blockers) {
        SCOPED_TRACE(aWindowNames[blocker]);
        WindowOpen(blocker);
        Calls().clear();
        CtrlKey('I');
        EXPECT_EQ(WindowIsOpen(CnltItem), 0u);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"sound 0"}));
        WindowClose(blocker);
    }
    CtrlKey('I');
    EXPECT_EQ(WindowIsOpen(CnltItem), 1u);
    WindowOpen(CnltTradeRight);
    CtrlKey('I');
    EXPECT_EQ(WindowIsOpen(CnltItem), 0u);

    // Closing the state window while its second-name box has the keyboard sends the name
    // first; closing it otherwise sends nothing.
    CtrlKey('S');
    EXPECT_EQ(WindowIsOpen(CnltState), 1u);
    EditBoxActivate(EDIT_SECOND_NAME, 1);
    Type("Knight");
    Calls().clear();
    CtrlKey('S');
    EXPECT_EQ(Calls(), (std::vector<std::string>{"second name", "sound 0"}));
    EXPECT_EQ(WindowIsOpen(CnltState), 0u);
    EXPECT_EQ(iEditActive, EDIT_CHAT) << "the chat box has the keyboard again";
    CtrlKey('S');
    Calls().clear();
    CtrlKey('S');
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound 0"}));

    // ESCAPE closes what is not kept; the quick bar and the trade pair stay.
    const int open[] = {CnltShortCut,  CnltItem,       CnltEQ,
                        CnltTradeLeft, CnltTradeRight, CnltGuildInfo};
    for (int id : open)
        WindowOpen(id);
    iMouseX = 321;
    iMouseY = 123;
    TestQueueClear();
    Key(VK_ESCAPE);
    EXPECT_EQ(WindowIsOpen(CnltShortCut), 1u);
    EXPECT_EQ(WindowIsOpen(CnltTradeLeft), 1u);
    EXPECT_EQ(WindowIsOpen(CnltTradeRight), 1u);
    EXPECT_EQ(WindowIsOpen(CnltItem), 0u);
    EXPECT_EQ(WindowIsOpen(CnltEQ), 0u);
    EXPECT_EQ(WindowIsOpen(CnltGuildInfo), 0u);
    EXPECT_EQ(iWindowOpenCount, 3);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, window_, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(m.lParam, MAKELPARAM(321, 123)) << "at the cursor";

    // CONTROL+R puts every window back at its place, open or not.
    aWindow[CnltEQ].m_iX = 700;
    aWindow[CnltShortCut].m_iY = 10;
    CtrlKey('R');
    EXPECT_EQ(aWindow[CnltEQ].m_iX, aWindowDefault[CnltEQ].m_iX);
    EXPECT_EQ(aWindow[CnltShortCut].m_iY, aWindowDefault[CnltShortCut].m_iY);
    EXPECT_EQ(WindowIsOpen(CnltShortCut), 1u);
}

TEST_F(KeyboardTest, MiniMapModesStepRoundWithTheirAlpha) {
    iRaidaMapMode = 0;
    const struct {
        int mode;
        DWORD alpha;
    } steps[] = {{1, 127}, {2, 191}, {3, 255}, {0, 255}, {1, 127}};
    for (const auto& s : steps) {
        CtrlKey('M');
        EXPECT_EQ(iRaidaMapMode, s.mode);
        EXPECT_EQ(miniMap_.m_stCorner[0].color >> 24, s.alpha);
        EXPECT_EQ(miniMap_.m_stCorner[3].color >> 24, s.alpha);
    }
    // A mode from elsewhere outside 0..3 starts the round again; no minimap sprite, no crash.
    iRaidaMapMode = 7;
    pSprMiniMap = nullptr;
    CtrlKey('M');
    EXPECT_EQ(iRaidaMapMode, 0);
    iRaidaMapMode = -4;
    CtrlKey('M');
    EXPECT_EQ(iRaidaMapMode, 0);
}

// ---- Quitting ----------------------------------------------------------------------------

TEST_F(KeyboardTest, F12InPlayRefusesWhatWaitsSavesAndAsksToQuit) {
    const int waiting[] = {CnltTradeLeft, CnltInviteParty, CnltInviteGuild, CnltInviteTrade};
    for (int id : waiting)
        WindowOpen(id);
    WindowOpen(CnltInvitePtBattle); // not answered by quitting
    // F12 held: everything once.
    KeyDown(window_, VK_F12);
    KeyDown(window_, VK_F12);
    KeyUp(window_, VK_F12);
    Key(VK_F12);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"trade cancel", "party 0", "guild 0", "trade 0",
                                                 "character saved", "layout saved"}));
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_EXIT));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_EXIT_REQUEST));

    // Only what is open is answered.
    Play();
    WindowOpen(CnltInviteGuild);
    Key(VK_F12);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"guild 0", "character saved", "layout saved"}));

    // Through the window procedure, as the player's key arrives.
    Play();
    MainWndProc(window_, WM_KEYDOWN, VK_F12, 1);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_EXIT_REQUEST));
}

} // namespace
