// The game server before play: its tag handshake, the login accepted or refused, the
// account's character slots, the answers to creation and deletion, and the hand-over of
// the in-game batch.
#include "net/lobby.h"
#include "net/net.h"
#include "net/protocol_common.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

// Treats the plain bytes of each read as a run of messages, each a four-byte code with its payload
// behind it, and turns them into slot records, a reply code, queued answers or a closed link.
// GameMessageIn gets the bytes from GameFramesRead and passes them to GameStreamApply, which tries
// the refusal table before its own switch; a 0 from that walk ends the read handler too. In the
// other direction the request functions build a message in pPacket and leave it in the send queue
// for the caller to flush.
const GameRefusal aGameRefusals[kGameRefusalCount] = {
    {GM_FAIL_15, 0, 186, 3},   {GM_FAIL_17, 188, 189, 4}, {GM_FAIL_18, 0, 187, 5},
    {GM_FAIL_19, 0, 194, 6},   {GM_FAIL_20, 0, 190, 7},   {GM_FAIL_21, 0, 191, 7},
    {GM_FAIL_22, 192, 193, 8}, {GM_FAIL_23, 0, 199, 9},   {GM_FAIL_24, 195, 196, 7},
    {GM_FAIL_25, 197, 198, 7},
};

DWORD (*pfnWorldMessageIn)(const BYTE* batch, int len) = WorldMessageIn;
void (*pfnBodySpriteSetLoad)(int bodySet) = BodySpriteSetLoad;
void (*pfnHeadSpriteSetLoad)(int head) = HeadSpriteSetLoad;

namespace {

constexpr char kGameServerTag[] = "OrvaneGameServer";

const GameRefusal* GameRefusalFind(DWORD code) {
    for (const GameRefusal& r : aGameRefusals)
        if (r.code == code) return &r;
    return nullptr;
}

void DebugLine(int line) {
    if (bDebugMode) ChatLineAdd(MessageLine(line), kProtocolChatKind);
}

// The refusal's own line goes to the error window first, so that the disconnect after it
// shows no second box.
void GameRefusalApply(const GameRefusal& r) {
    if (r.debugLine) DebugLine(r.debugLine);
    bDisconnectShown = 1;
    // The line goes through "%s" so that a percent sign in the message text is not taken as a
    // format.
    snprintf(szErrorText, sizeof szErrorText, "%s", MessageLine(r.errorLine));
    WindowOpen(CnltErrorMessage);
    iReplyCode = r.replyCode;
    NetSecretsWipe();
    GameServerDisconnect();
}

void CharacterListApply(const BYTE* p) {
    KeepAliveHeard();
    iReplyCode = 2;
    // The caller has checked that the whole list is there: three records of 92 bytes make the 276
    // of kCharListSize.
    memcpy(aCharacterSlots, p, sizeof aCharacterSlots);
    for (CharacterRecord& c : aCharacterSlots) {
        // A name that fills all 16 bytes arrives without a NUL, so both fields are terminated
        // before anything reads them as strings.
        TextFieldTerminate(c.m_szName, sizeof c.m_szName);
        TextFieldTerminate(c.m_szSecondName, sizeof c.m_szSecondName);
    }
    // The character screen draws the used slots at once: their sets are loaded now.
    for (const CharacterRecord& c : aCharacterSlots) {
        if (c.m_bySex == 0) continue;
        pfnBodySpriteSetLoad(c.m_byBodyModel);
        pfnHeadSpriteSetLoad(c.m_byHeadModel);
    }
}

// The size shown is that of the read's whole plain stream, not of the unknown message.
void UnknownPacketShow(int len) {
    if (!bDebugMode) return;
    char text[80];
    snprintf(text, sizeof text, "From Game Server Recv UnKnown Packet, Size %d !", len);
    ChatLineAdd(text, kProtocolChatKind);
}

DWORD LobbyRequestQueue(DWORD code, int slot, bool withRecord) {
    if (slot < 0 || slot >= kCharacterSlots || !pPacket) return 0;
    // The code goes out low byte first: 32 becomes 20 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        pPacket[i] = static_cast<BYTE>(code >> (8 * i));
    pPacket[4] = static_cast<BYTE>(slot);
    int len = 5;
    if (withRecord) {
        // The names are terminated in a copy, which leaves the slot table untouched; the message
        // is then 5 + 92 = 97 bytes long.
        CharacterRecord r = aCharacterSlots[slot];
        TextFieldTerminate(r.m_szName, sizeof r.m_szName);
        TextFieldTerminate(r.m_szSecondName, sizeof r.m_szSecondName);
        memcpy(pPacket + 5, &r, sizeof r);
        len += static_cast<int>(sizeof r);
    }
    SendQueueAppend(pPacket, len);
    return 1;
}

} // namespace

DWORD ReqCharSelect(int slot) {
    return LobbyRequestQueue(CM_CHAR_SELECT, slot, false);
}

// The record is taken from aCharacterSlots, so the slot must be filled in before this call.
DWORD ReqCharCreate(int slot) {
    return LobbyRequestQueue(CM_CHAR_CREATE, slot, true);
}

DWORD ReqCharDelete(int slot) {
    return LobbyRequestQueue(CM_CHAR_DELETE, slot, false);
}

DWORD GameStreamApply(const BYTE* p, int len) {
    bool loginQueued = false;
    DWORD goesOn = 1;
    int off = 0;
    while (goesOn && off + 4 <= len) {
        DWORD code = NetReadU32(p + off);
        off += 4;
        const BYTE* payload = p + off;
        int avail = len - off;
        if (const GameRefusal* refusal = GameRefusalFind(code)) {
            GameRefusalApply(*refusal);
            goesOn = 0;
            continue;
        }
        switch (code) {
        case GM_PING:
            PongQueue();
            KeepAliveHeard();
            break;
        case GM_PONG:
            KeepAliveHeard();
            break;
        case GM_CLOSE:
            DebugLine(200);
            GameServerDisconnect();
            goesOn = 0;
            break;
        case GM_SERVER_TAG:
        case GM_PROTOCOL_TAG: {
            KeepAliveHeard();
            const char* tag = code == GM_SERVER_TAG ? kGameServerTag : kProtocolTag;
            // The tag is checked before anything is queued, so a wrong one closes the link without
            // an answer to it.
            if (!TagMatches(payload, avail, tag)) {
                GameServerDisconnect();
                goesOn = 0;
                break;
            }
            // Only the tag's characters are skipped, as no NUL follows them on the wire: with the
            // code at offset 0, the 16-byte server tag moves off from 4 to 20.
            off += static_cast<int>(strlen(tag));
            if (code == GM_SERVER_TAG) {
                ClientTagQueue();
            } else {
                LoginQueue();
                loginQueued = true;
            }
            break;
        }
        case GM_LOGIN_OK:
            iReplyCode = kReplyAccepted;
            KeepAliveHeard();
            NetSecretsWipe();
            break;
        case GM_CHAR_LIST:
            // A list that the read cuts short is not applied; nothing behind it can be read.
            if (avail < kCharListSize) {
                goesOn = 0;
                break;
            }
            CharacterListApply(payload);
            off += kCharListSize;
            break;
        case GM_RESULT:
            if (avail < 1) {
                goesOn = 0;
                break;
            }
            // The byte is widened as a signed value: 0xFF becomes -1 and then 0xFFFFFFFF, where a
            // plain cast would give 255.
            iReplyCode = static_cast<DWORD>(static_cast<int32_t>(static_cast<int8_t>(payload[0])));
            off += 1;
            break;
        case GM_RESULT_1:
            DebugLine(201);
            iReplyCode = 1;
            break;
        case GM_RESULT_2_CLOSED:
            DebugLine(202);
            iReplyCode = 2;
            iLinkState = LINK_CLOSED; // the socket stays; the next frame read reopens the link
            break;
        case GM_GAME_DATA:
            // The batch is applied once, whatever its checks found.
            KeepAliveHeard();
            pfnWorldMessageIn(payload, avail);
            goesOn = 0;
            break;
        default:
            // The payload length of an unknown code is not known, so the next code cannot be found
            // and the walk stops.
            UnknownPacketShow(len);
            goesOn = 0;
            break;
        }
    }
    if (loginQueued) LoginSendNow();
    return goesOn;
}

// The socket is compared again before each read because applying a message can close the link.
// Each read overwrites pRecvBuf, so one stream is walked to its end before the next is fetched.
void GameMessageIn(DWORD socket) {
    while (socket == hSocket) {
        int len = GameFramesRead(socket);
        if (len <= 0) return;
        if (!GameStreamApply(pRecvBuf, len)) return;
    }
}
