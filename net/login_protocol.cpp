// The login server: its two tags answered with the client tag and the account, then a
// refusal or the list of game servers, after which the client closes the connection.
#include "net/lobby.h"
#include "net/net.h"
#include "net/protocol_common.h"
#include "shell/shell.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

int iServerListTop;
int iServerThumbPos;
DWORD bServerThumbDrag;
int iServerThumbMax = 62;
int iServerListMax;
float fServerScrollScale;

namespace {

constexpr char kLoginServerTag[] = "OrvaneLoginServer";
constexpr int kServerRowsShown = 6;
constexpr int kServerThumbRange = 62;

struct LoginRefusal {
    DWORD code;
    DWORD replyCode;
};
// Every refusal sets its reply code and closes the connection: the server has nothing more
// to say once it refused the account.
constexpr LoginRefusal kLoginRefusals[] = {
    {LM_FAIL_10, 1}, {LM_FAIL_11, 2}, {LM_FAIL_15, 3}, {LM_FAIL_17, 4}, {LM_FAIL_18, 5},
    {LM_FAIL_19, 6}, {LM_FAIL_21, 7}, {LM_FAIL_22, 8}, {LM_FAIL_23, 9},
};

const LoginRefusal* LoginRefusalFind(DWORD code) {
    for (const LoginRefusal& r : kLoginRefusals)
        if (r.code == code) return &r;
    return nullptr;
}

void ServerScrollReset(int rows) {
    iServerListTop = 0;
    iServerThumbPos = 0;
    bServerThumbDrag = 0;
    iServerThumbMax = kServerThumbRange;
    if (rows > kServerRowsShown) {
        iServerListMax = rows - kServerRowsShown;
        fServerScrollScale = static_cast<float>(rows - kServerRowsShown) / kServerThumbRange;
    } else {
        iServerListMax = 0;
        fServerScrollScale = 0.0f;
    }
}

// The count byte is signed: 128 and above list nothing. At most the table's 20 records are
// kept, and only records that arrived whole; a list cut short counts what it brought.
void ServerListApply(const BYTE* p, int avail) {
    iReplyCode = kReplyAccepted;
    int count = avail >= 1 ? static_cast<int8_t>(p[0]) : 0;
    int arrived = avail >= 1 ? (avail - 1) / static_cast<int>(sizeof(ServerRecord)) : 0;
    int wanted = count < 0 ? 0 : (count > kServerListMax ? kServerListMax : count);
    int copied = wanted < arrived ? wanted : arrived;
    memset(aServerList, 0, sizeof aServerList);
    for (int i = 0; i < copied; ++i) {
        ServerRecord& r = aServerList[i];
        memcpy(&r, p + 1 + i * static_cast<int>(sizeof(ServerRecord)), sizeof r);
        TextFieldTerminate(r.m_szName, sizeof r.m_szName);
        TextFieldTerminate(r.m_szIP, sizeof r.m_szIP);
    }
    iServerCount = copied < wanted ? copied : count;
    NetSecretsWipe(); // the account has arrived: the login is no longer in any buffer
    LoginLinkEnd();
    ServerScrollReset(copied);
}

void UnknownCodeShow(DWORD code) {
    if (!bDebugMode) return;
    char text[64];
    snprintf(text, sizeof text, "MessageIn Error Code(%d) !", static_cast<int>(code));
    ChatLineAdd(text, kProtocolChatKind);
}

} // namespace

DWORD LoginStreamApply(const BYTE* p, int len) {
    bool loginQueued = false;
    DWORD goesOn = 1;
    int off = 0;
    while (goesOn && off + 4 <= len) {
        DWORD code = NetReadU32(p + off);
        off += 4;
        const BYTE* payload = p + off;
        int avail = len - off;
        if (const LoginRefusal* refusal = LoginRefusalFind(code)) {
            iReplyCode = refusal->replyCode;
            NetSecretsWipe();
            LoginLinkEnd();
            goesOn = 0;
            continue;
        }
        switch (code) {
        case LM_PING:
            PongQueue();
            KeepAliveHeard();
            break;
        case LM_PONG:
            KeepAliveHeard();
            break;
        case LM_CLOSE:
            LoginLinkEnd();
            goesOn = 0;
            break;
        case LM_SERVER_TAG:
        case LM_PROTOCOL_TAG: {
            KeepAliveHeard();
            const char* tag = code == LM_SERVER_TAG ? kLoginServerTag : kProtocolTag;
            int tagLen = static_cast<int>(strlen(tag));
            if (!TagMatches(payload, avail, tag)) {
                LoginLinkEnd();
                goesOn = 0;
                break;
            }
            off += tagLen;
            if (code == LM_SERVER_TAG) {
                ClientTagQueue();
            } else {
                LoginQueue();
                loginQueued = true;
            }
            break;
        }
        case LM_SERVER_LIST:
            ServerListApply(payload, avail);
            goesOn = 0;
            break;
        default:
            UnknownCodeShow(code);
            break;
        }
    }
    if (loginQueued) LoginSendNow();
    return goesOn;
}

void MessageIn(DWORD socket) {
    // After a walk that did not end the read, whatever has come meanwhile is read as well.
    while (socket == hSocket) {
        int len = LoginFramesRead(socket);
        if (len <= 0) return;
        if (!LoginStreamApply(pRecvBuf, len)) return;
    }
}
