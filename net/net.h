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
// Allocates the blocks above and the frame layer's own; called by the game initialisation
// (and by tests). 1, or 0 when memory ran out. A second call keeps the blocks it has.
DWORD NetBuffersAlloc();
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
    RECV_BAD_FRAME = 4, // a frame too long for any read, or frames without a plain byte
};
constexpr int kLoginReadMax = 65535; // bytes taken by one read of the login connection
constexpr int kGameReadMax = 40000;  // and of the game connection
// connection 0 login, 1 game; the key is the one of iLinkMode.
int FrameReceive(DWORD socket, int connection, int* plainLen, int* error);
void FrameReceiveReset(); // forgets a kept partial frame
// The receive path with each connection's failure handling: the plain length to walk, or
// 0 when nothing is to be applied (the failure has been handled as the protocol says).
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

// ---- Owned by the protocol Parts still to come (placeholders until then) ----------------
extern DWORD iIdleTicks;          // ticks since the server was last heard
extern DWORD bPingPending;        // a ping waits for its answer
void MessageIn(DWORD socket);     // login connection: one read notification
void GameMessageIn(DWORD socket); // game connection: one read notification

// ---- Owned by the play state machine, declared here until its header carries it --------
extern DWORD bWorldEntered; // 1 once the world data arrived; every close of the game link clears it

void ReqTradeCancel();
void ReqPartyAnswer(int answer);
void ReqGuildAnswer(int answer);
void ReqTradeAnswer(int answer);
