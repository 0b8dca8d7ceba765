// The network protocol as the rest of the client calls it.
#pragma once

#include "platform/win.h"

// ---- Connections -----------------------------------------------------------------------
enum : DWORD { LINK_IDLE = 0, LINK_CONNECTING = 1, LINK_CONNECTED = 2, LINK_CLOSED = 3 };
constexpr DWORD kNoSocket = 65535; // hSocket when there is none

extern DWORD hSocket;           // the one socket; 65535 when there is none
extern DWORD iLinkState;        // LINK_ values
extern DWORD iLinkMode;         // 0 login-server framing, 1 game-server framing
extern DWORD bWinsockReady;     // 1 after the socket library started
extern DWORD bDisconnectShown;  // 1 once the disconnect text went to the error window
extern DWORD iLoginServerIndex; // the login server picked by the last login connect
constexpr int kLocalIPMax = 10;
extern char szLocalIP[kLocalIPMax][256];
extern DWORD iLocalIPCount;

DWORD WinsockInit();    // 1 or 0
DWORD WinsockCleanup(); // 1
DWORD LocalIpListGet(); // 0 for success, 1 or 2 for failure
namespace winsock {
struct hostent;
}
void LocalIpListFromHost(const winsock::hostent* host); // appends its first addresses, up to 10
// Connects to a login server picked at random, or to the chosen game server. 0 when the
// connect has started; 1 (no socket) or 2 (refused at once) with the text in szMsgBoxText.
DWORD LoginServerConnect();
DWORD GameServerConnect();
void LoginSocketEvent(HWND hwnd, WPARAM wParam, LPARAM lParam);
void GameSocketEvent(HWND hwnd, WPARAM wParam, LPARAM lParam);
void LoginSocketOnClose(DWORD socket);
void GameSocketOnClose(DWORD socket);
void LoginServerDisconnect(); // only a connected link is closed
void GameServerDisconnect();  // the same, and tells the player unless leaving
// End the link whatever state it is in (a socket still connecting is closed too): for a
// stream that can no longer be read, and for the login link once it has said its last.
// The game form tells the player as GameServerDisconnect does.
void LoginLinkEnd();
void GameLinkEnd();
// Stops the socket's notifications, sends the end, drains and closes it.
void SocketCloseSequence(DWORD socket);

struct WsaErrorEntry {
    DWORD code;
    const char* text;
};
constexpr int kWsaErrorCount = 51;
extern const WsaErrorEntry aWsaErrors[kWsaErrorCount];
const char* WsaErrorText(DWORD code); // the table's text, or "Unknown error"

// ---- Work tables of the frame layer ----------------------------------------------------
constexpr int kPacketSize = 16384;
constexpr int kSendQueueSize = 16384; // a message that would bring the queue to this is dropped
constexpr int kRecvBufSize = 65535;
constexpr int kFrameBufSize = 65535;
extern BYTE* pPacket;     // scratch in which an outgoing message is built
extern BYTE* pSendQueue;  // queued plain messages, back to back
extern BYTE* pRecvBuf;    // the bytes of one read, then the plain stream of that read
extern BYTE* pFrameBuf;   // the outgoing frame; on receive, the frames being read
extern int iSendQueueLen; // bytes waiting in the request queue
// The frame layer's own blocks: a partial frame kept from one read for the next
// (kFrameBufSize), and the unsent rest of a frame the socket took in part.
extern BYTE* pRecvKept;
extern int iRecvKeptLen;
extern BYTE* pSendRest;
extern int iSendRestLen;
// Allocates the blocks above and the frame layer's own with alloc (null: zeroed blocks of
// GlobalAlloc); called by the game initialisation with its allocator, and by tests. 1, or 0
// when memory ran out, with what was had before the failure kept for NetBuffersFree. A block
// already set is kept. Every block is given back with GlobalFree.
DWORD NetBuffersAlloc(void* (*alloc)(size_t bytes) = nullptr);
void NetBuffersFree();

// ---- Frames ----------------------------------------------------------------------------
// A frame: u16 NOT body length, u8 NOT salt, u8 flag (0xFF login, 0x00 game when the client
// sends), then the body scrambled with the connection's key and the salt.
constexpr int kFrameHeaderSize = 4;
constexpr int kLoginKeyLen = 5;
constexpr int kGameKeyLen = 6;
// The two scramble keys are settings: the environment values ORVANE_LOGIN_KEY (10 hex
// digits) and ORVANE_GAME_KEY (12 hex digits) replace the built-in defaults when they are
// well formed. Read at start-up (WinsockInit); the defaults hold until then.
void FrameKeysLoad();
const BYTE* FrameKey(DWORD mode, int* keyLen); // mode 0 login, 1 game
void FrameScramble(BYTE* out, const BYTE* plain, int len, const BYTE* key, int keyLen, BYTE salt);
void FrameUnscramble(BYTE* out, const BYTE* scrambled, int len, const BYTE* key, int keyLen,
                     BYTE salt);
// Writes one whole frame of the body into out (room for len + 4 bytes) with the key and
// flag of the mode; returns its length.
int FrameBuild(BYTE* out, const BYTE* body, int len, DWORD mode, BYTE salt);

// The receive path of one read (the first half of MessageIn and GameMessageIn): asks how
// many bytes wait, reads them, joins the bodies of the whole frames into one plain stream
// at the start of pRecvBuf and sets the link to connected. A frame that the read ends
// inside is kept and completed by the next read.
enum : int {
    RECV_EMPTY = 0,     // nothing waiting, or only part of a frame so far: nothing to apply
    RECV_PLAIN = 1,     // *plainLen bytes of plain stream at the start of pRecvBuf
    RECV_CLOSED = 2,    // the read gave 0 bytes
    RECV_ERROR = 3,     // the read failed with *error
    RECV_BAD_FRAME = 4, // frames without a plain byte
    RECV_CORRUPT = 5,   // a header whose length no buffer can ever hold: the stream is lost
};
constexpr int kLoginReadMax = 65535; // bytes taken by one read of the login connection
constexpr int kGameReadMax = 40000;  // and of the game connection
// connection 0 login, 1 game; the key is the one of iLinkMode.
int FrameReceive(DWORD socket, int connection, int* plainLen, int* error);
void FrameReceiveReset(); // forgets a kept partial frame
// The receive path with each connection's failure handling: the plain length to walk, or
// 0 when nothing is to be applied (the failure has been handled as the protocol says). A
// corrupt stream ends the link on either connection.
int LoginFramesRead(DWORD socket);
int GameFramesRead(DWORD socket);

// ---- Send queue ------------------------------------------------------------------------
// Queues a message; one that would bring the queue to 16384 bytes is dropped.
void SendQueueAppend(const void* message, int len);
// Sends the whole queue as one frame and sets dwLastSendTime. 1 when bytes left, 0 when
// nothing went out. The unsent rest of a frame that the socket took only in part leaves
// first, at the next flush or when the socket has room again.
DWORD SendQueueFlush();
DWORD SendRestFlush(); // sends what is left of a frame taken in part; 1 when all is gone
// A new connection starts with an empty queue and no frame in part.
void SendQueueReset();
// The send call of the flush; tests put a fake here. Default: send on the socket.
extern int (*pfnFrameSend)(DWORD socket, const BYTE* data, int len);

// ---- Requests common to both connections -----------------------------------------------
enum : DWORD {
    CM_PING = 0,       // u32 0
    CM_PONG = 1,       // u32 1
    CM_CLIENT_TAG = 5, // u32 5, "OrvaneClient" (12 bytes, no NUL), the three version bytes
    CM_LOGIN = 7,      // u32 7, char[20] account name, char[10] password
};
constexpr int kClientTagSize = 19;
constexpr int kLoginSize = 34;
constexpr int kLoginIDField = 20;
constexpr int kPasswordField = 10;

// ---- Login-server protocol -------------------------------------------------------------
enum : DWORD {
    LM_PING = 0,
    LM_PONG = 1,
    LM_CLOSE = 2,
    LM_SERVER_TAG = 5,   // 17 bytes "OrvaneLoginServer"
    LM_PROTOCOL_TAG = 6, // 10 bytes "BROXOnline"
    LM_FAIL_10 = 10,
    LM_FAIL_11 = 11,
    LM_FAIL_15 = 15,
    LM_SERVER_LIST = 16, // u8 count, then count ServerRecords
    LM_FAIL_17 = 17,
    LM_FAIL_18 = 18,
    LM_FAIL_19 = 19,
    LM_FAIL_21 = 21,
    LM_FAIL_22 = 22,
    LM_FAIL_23 = 23,
};
constexpr DWORD kReplyAccepted = 99; // iReplyCode: the login accepted (the list, or the lobby)

// The server-list screen's scroll state, reset by every list that arrives.
extern int iServerListTop;       // first row shown
extern int iServerThumbPos;      // thumb offset in pixels
extern DWORD bServerThumbDrag;   // 1 while the thumb is dragged
extern int iServerThumbMax;      // thumb range in pixels (62)
extern int iServerListMax;       // highest first row: count - 6 with more than 6 servers
extern float fServerScrollScale; // rows per thumb pixel

// Read handler of the login connection: the frames of each read, then its messages.
void MessageIn(DWORD socket);
// Applies the messages of one read's plain stream on the login connection; 1 when the read
// goes on, 0 when a message ended it (a refusal, the list, a close, a wrong tag).
DWORD LoginStreamApply(const BYTE* plain, int len);

// ---- Game-server protocol before play --------------------------------------------------
enum : DWORD {
    GM_PING = 0,
    GM_PONG = 1,
    GM_CLOSE = 2,
    GM_SERVER_TAG = 5,   // 16 bytes "OrvaneGameServer"
    GM_PROTOCOL_TAG = 6, // 10 bytes "BROXOnline"
    GM_FAIL_15 = 15,
    GM_LOGIN_OK = 16,
    GM_FAIL_17 = 17,
    GM_FAIL_18 = 18,
    GM_FAIL_19 = 19,
    GM_FAIL_20 = 20,
    GM_FAIL_21 = 21,
    GM_FAIL_22 = 22,
    GM_FAIL_23 = 23,
    GM_FAIL_24 = 24,
    GM_FAIL_25 = 25,
    GM_CHAR_LIST = 30,       // three CharacterRecords
    GM_RESULT = 35,          // i8 result
    GM_RESULT_1 = 38,        // the character was deleted
    GM_RESULT_2_CLOSED = 39, // the deletion was refused; the link counts as closed
    GM_GAME_DATA = 51,       // the rest of the stream is the in-game batch
};
constexpr int kCharListSize = 276;

// One refusal of the game server: the debug chat line (0 none), the error window's line and
// the reply code for the state machine.
struct GameRefusal {
    DWORD code;
    int debugLine;
    int errorLine;
    DWORD replyCode;
};
constexpr int kGameRefusalCount = 10;
extern const GameRefusal aGameRefusals[kGameRefusalCount];

// Read handler of the game connection: the frames of each read, then its messages.
void GameMessageIn(DWORD socket);
// Applies the top-level messages of one read's plain stream on the game connection; 1 when
// the read goes on, 0 when a message ended it.
DWORD GameStreamApply(const BYTE* plain, int len);
// The in-game batch: the plain bytes behind GM_GAME_DATA up to the end of the read. 1 when
// every message passed its checks, 0 when one ended the batch.
DWORD WorldMessageIn(const BYTE* batch, int len);
// The calls of the lobby messages into other subsystems; tests put fakes here. Defaults:
// WorldMessageIn, BodySpriteSetLoad and HeadSpriteSetLoad.
extern DWORD (*pfnWorldMessageIn)(const BYTE* batch, int len);
extern void (*pfnBodySpriteSetLoad)(int bodySet);
extern void (*pfnHeadSpriteSetLoad)(int head);

// Lobby requests of the character screens, each queued (the caller flushes as its screen
// says): CM_CHAR_SELECT and CM_CHAR_DELETE with the slot, CM_CHAR_CREATE with the slot and
// its record in aCharacterSlots. 1 when queued, 0 for a slot outside 0 to 2.
DWORD ReqCharSelect(int slot);
DWORD ReqCharCreate(int slot);
DWORD ReqCharDelete(int slot);

// The buffers that held the account's password (the message scratch, the unused part of the
// queue, the outgoing frame and what a partial send left) are cleared once the login has
// left; the queue's own waiting bytes are kept until they are sent.
void NetSecretsWipe();

// ---- Keep-alive ------------------------------------------------------------------------
extern DWORD iIdleTicks;                 // counts since the server was last heard
extern DWORD bPingPending;               // a ping waits for its answer
constexpr DWORD kPingAfter = 301;        // the first ping of a silence, at this count
constexpr DWORD kPingRepeat = 60;        // pings again at counts divisible by this
constexpr DWORD kDisconnectAbove = 3600; // with a ping out, the link goes above this
// The server was heard: both counters cleared.
void KeepAliveHeard();
// Queues CM_PING and marks it pending, except while a map loads (states 40 and 42).
void ReqPing();
// One count of the character screens (select, delete, creation).
void KeepAliveTick();
// One count of a play frame (the actor update calls it): while the own character is not in
// the world (ownActorId 0xFFFF) every 15th count asks for the world data instead.
void KeepAlivePlayCount(WORD ownActorId);
// The server's in-game ping: outside map loading the next count pings (the counter is raised
// to the first ping's count); while a map loads it counts as a pong.
void KeepAliveServerPing();

// ---- In-game requests -------------------------------------------------------------------
// Every in-game request: u32 CM_GAME, u32 its code, then mostly u16 wOwnActorId and the body.
// Each builder queues nothing outside STATE_PLAY or without an own id (0xFFFF).
constexpr DWORD CM_GAME = 50;
enum : DWORD {
    CM_CHAT = 100, // u16 own id, u16 len, len bytes of text (no NUL): 12 + len bytes
    CM_WALK = 101,
    CM_ATTACK = 102,
    CM_PICK_UP = 103,
    CM_NPC_TALK = 104,
    CM_NPC_ANSWER = 105,
    CM_NPC_BUY = 106,
    CM_NPC_SELL = 107,
    CM_USE_ITEM = 108,
    CM_SET_SECOND_NAME = 109,
    CM_ITEM_INFO = 110,
    CM_ITEM_MOVE = 111,
    CM_USE_SKILL = 112,
    CM_RAISE_STAT = 113,
    CM_RAISE_SKILL = 114,
    CM_EMOTE = 115,
    CM_PARTY_INVITE = 116,
    CM_PARTY_ANSWER = 117,
    CM_GUILD_INVITE = 118,
    CM_GUILD_ANSWER = 119,
    CM_PARTY_BUTTON2 = 120,
    CM_PARTY_BUTTON1 = 121,
    CM_PARTY_KICK = 122,
    CM_COMPOSITE_CHECK = 123,
    CM_COMPOSITE_CONFIRM = 124,
    CM_USE_ITEM_ON = 125,
    CM_TRADE_INVITE = 126,
    CM_TRADE_ANSWER = 127,
    CM_TRADE_CANCEL = 128,
    CM_TRADE_OFFER = 129,
    CM_TRADE_CONFIRM = 130,
    CM_BANK_CLOSE = 131,
    CM_TURN = 132,
    CM_REVIVE = 133,
    CM_PTBATTLE_ANSWER = 134,
    CM_INSERT_KEY = 135,
    CM_BANK_OPENED = 136,
    CM_FRIEND_BUTTON = 137,
    CM_FRIEND_REMOVE = 138,
    CM_GUILD_BUTTON1 = 140,
    CM_GUILD_BUTTON2 = 141,
    CM_GUILD_BUTTON3 = 142,
    CM_GUILD_BUTTON4 = 143,
    CM_GUILD_BUTTON5 = 144,
    CM_GUILD_BUTTON6 = 145,
    CM_PERSONAL_SHOP_OPEN = 146,
    CM_PERSONAL_SHOP_CLOSE = 147,
    CM_PERSONAL_SHOP_VIEW = 148,
    CM_PERSONAL_SHOP_BUY = 149,
    CM_PERSONAL_SHOP_ITEM_INFO = 150,
};
constexpr int kGameRequestHeader = 8;
// A chat line of len bytes (at most what the packet holds; a longer one is not sent).
void ReqChat(const char* text, int len);

// The other builders. Besides the common refusal above, an argument of 65535 (or any value a
// u16 cannot carry, negatives included) means "none" and queues nothing, and nothing else
// happens either. What each needs and what it changes besides the queue:
// - "+friend <name>" as a chat line, for the actor the player-info window shows; the friend
//   selection is cleared.
void ReqFriendAdd();
// - only while a ground cell is highlighted and that cell lies inside the map's grid.
void ReqWalk();
// - the picked monster (cursor kind 2) or player (3); the target indicator takes the pick.
void ReqAttackMonster();
void ReqAttackPlayer();
// - the picked ground item (cursor kind 6); the target indicator takes the pick.
void ReqPickUp();
// - iTalkNpcId names a live actor; sound 0.
void ReqNpcTalk();
void ReqNpcAnswer(int answer);
// - the whole shop list, when at least one entry has an amount chosen; sound 0.
void ReqNpcBuy();
void ReqNpcSell();
// - an inventory slot 0..29; the item in it chooses the sound.
void ReqUseItem(int slot);
// - the second-name box's first 16 bytes; the chat box gets the keyboard; sound 0.
void ReqSetSecondName();
// - the description window's scroll state starts again.
void ReqItemInfo(int window, int slot);
// - the amount window closes and the chat box gets the keyboard.
void ReqItemMove(int fromWindow, int fromSlot, int toWindow, int toSlot, int amount);
// - target kind 2 monster, 3 player, 5 self, 6 an inventory item, 7 a ground cell (target id
//   9999); skill and level fit a byte. Ends the target mode and clears the target indicator.
void ReqUseSkill(int targetKind, int targetId, int skill, int level, int cellX, int cellZ);
void ReqRaiseStat(int stat);              // stat 1..4; sound 1
void ReqRaiseSkill(int unused, int slot); // a learned-skill slot 0..29; sound 1
void ReqEmote(int emote);                 // emote below 25
void ReqPartyInvite(int player);
void ReqPartyAnswer(int answer); // 1 yes, 0 no
void ReqGuildInvite(int player);
void ReqGuildAnswer(int answer);
void ReqPartyButton2();
void ReqPartyButton1();
void ReqPartyKick(int member);
// - the composition context is not 0xFFFF; the confirmation closes the composite window.
void ReqCompositeCheck();
void ReqCompositeConfirm();
// - an inventory slot 0..29 on the target; ends the target mode, clears the target indicator.
void ReqUseItemOn(int slot, int target);
void ReqTradeInvite(int player);
void ReqTradeAnswer(int answer);
void ReqTradeCancel();  // the chat box gets the keyboard
void ReqTradeOffer();   // the money box's amount (a typed minus refuses); trade state 2
void ReqTradeConfirm(); // trade state 3
void ReqBankClose();
// - only while a ground cell is highlighted: the own character turns toward it.
void ReqTurn();
void ReqRevive();
void ReqPtBattleAnswer(int answer);
void ReqInsertKey();
void ReqBankOpened();
void ReqFriendButton(); // the friend selection is cleared
// - the selected friend (one of iFriendCount) leaves the list at once; the selection is
//   cleared.
void ReqFriendRemove();
void ReqGuildButton1(int member); // the own guild rank and the member count not 0
void ReqGuildButton2();           // the member count not 0
void ReqGuildButton3();
void ReqGuildButton4();
void ReqGuildButton5(int member);
void ReqGuildButton6();
void ReqPersonalShopOpen(); // rows with an inventory slot 0..29 and a price; the rest empty
void ReqPersonalShopClose();
void ReqPersonalShopView(int player);
void ReqPersonalShopBuy(); // as ReqNpcBuy, for the shop of iShopOwnerId
void ReqPersonalShopItemInfo(int row);

// The amount window's confirmation, in play only: the typed amount (empty or 0 counts as 1;
// a typed minus, or more than the move allows, does nothing) carries out the pending move by
// its kind: 0 a move the server makes (ReqItemMove), 1 a move between the local trade lists
// while the trade is open, 2 a price for the own personal shop being set up. In every case the
// amount window closes and the chat box gets the keyboard.
void DragAmountConfirm();
// A typed amount as a decimal number: leading blanks, an optional plus, then digits, up to
// the first other byte; more than 4294967295 is held there. 0 for a leading minus (nothing is
// taken), else 1 with the number (0 when no digit came).
DWORD AmountParse(const char* text, DWORD* amount);

// ---- Owned by the mouse input and the windows, declared here until their headers carry them --
extern int iTalkNpcId;  // the NPC the player last clicked
extern int iTargetSlot; // the target indicator: a slot, -1 none
extern int iTargetKind; // in cursor kinds: 2 monster, 3 player, 6 ground item, 0 none
extern int iTargetMode; // 1 while a skill or an item waits for its target
extern BYTE byPickMode; // 1 a skill waits, 2 an item
// The item move that waits for the amount window: where from and to (window ids and slots),
// the largest amount taken, the amount taken and the kind (0 the server moves it, 1 between
// the local trade lists, 2 a personal-shop price); iMoveFromWindow 0 when none waits.
extern int iMoveKind, iMoveFromWindow, iMoveFromSlot, iMoveToWindow, iMoveToSlot;
extern int iMoveMaxCount, iMoveCount;
extern int iDragWindow, iDropWindow; // where the last drag started and where it was let go

// ---- Owned by the play state machine, declared here until its header carries it --------
extern DWORD bWorldEntered; // 1 once the world data arrived; every close of the game link clears it
// The four parts of the world data the server sends before play (0 the own character, 1 the
// skills, 2 the equipment, 3 the inventory), each WORLD_PART_ state.
enum : DWORD {
    WORLD_PART_NONE = 0,
    WORLD_PART_TO_ASK = 1,
    WORLD_PART_ASKED = 2,
    WORLD_PART_ARRIVED = 3,
};
constexpr int kWorldParts = 4;
extern DWORD aWorldPartState[kWorldParts];
extern DWORD iWorldWaitTicks; // ticks waited for the world data
extern float fLoadPercent;    // the loading bar and the value it creeps toward
extern float fLoadTarget;

// ---- In-game messages ------------------------------------------------------------------
// Every vertex of the actor's sprite quads gets the normal (1, 0, 0) and opaque white.
void ActorEffectsReset(int slot);
// The chat call of the in-game messages; tests put a fake here. Default: ChatMessageShow.
extern void (*pfnChatMessageShow)(int kind, WORD speakerId, const char* name, const char* text);

// ---- Requests of the loading and play states ---------------------------------------------
enum : DWORD {
    CM_WORLD_PART = 42,      // u32 42, u8 part 1..4 (0 while the own id is missing in play)
    CM_MAPCHANGE_READY = 43, // u32 43: the new map is loaded, the own character may come back
    CM_WORLD_COMPLETE = 44,  // u32 44: the world data arrived, play begins
};
