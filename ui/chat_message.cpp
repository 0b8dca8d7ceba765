// The game server's chat messages: speech balloons over the speaker, whispers, the other
// chat kinds and the notice banner.
#include "ui/chat.h"
#include "engine/screen_quad.h"
#include "engine/text_renderer.h"
#include "shell/shell.h"
#include "ui/interface_sprites.h"
#include "world/world.h"

#include <cstring>

DWORD (*pfnActorSpeakerName)(WORD id, char* name, size_t size) = ActorSpeakerName;
void (*pfnActorBalloonSet)(WORD id, const char* message, int len, int lines,
                           int time) = ActorBalloonSet;
WORD (*pfnOwnActorStatus)() = OwnActorStatus;
DWORD (*pfnOwnActorPosition)(float* x, float* z) = OwnActorPosition;
DWORD (*pfnMapNamesGet)(int map, const char** name, const char** file) = MapNamesGet;

char szBanner[kBannerBytes];
int iBannerTime;
float fBannerLeft, fBannerRight, fBannerTop, fBannerBottom;

namespace {

constexpr int kBalloonLineBytes = 30; // the balloon's lines, as the renderer wraps them
constexpr int kBalloonLines = 10;
constexpr int kBannerLineBytes = 60;
constexpr int kBannerLines = 5;
constexpr float kBannerCentreX = 400.0f, kBannerCentreY = 75.0f;
constexpr float kBannerMargin = 5.0f;

// Speech (kind 0, chatToo) or a balloon alone (kind 6): "name:text" over a live speaker.
void SpeechShow(WORD speakerId, const char* text, bool chatToo) {
    char name[kActorNameBytes + 1] = {};
    if (!pfnActorSpeakerName || !pfnActorSpeakerName(speakerId, name, sizeof name)) return;
    name[kActorNameBytes] = 0;
    const size_t nameLen = strlen(name), textLen = strlen(text);
    if (nameLen + 1 + textLen >= static_cast<size_t>(kSpeechBytes)) return; // dropped whole
    char message[kSpeechBytes] = {};
    memcpy(message, name, nameLen);
    message[nameLen] = ':';
    memcpy(message + nameLen + 1, text, textLen);
    const int len = static_cast<int>(nameLen + 1 + textLen);
    const int lines =
        static_cast<int>(TextRendererWrapLines(kBalloonLineBytes, kBalloonLines, message));
    // Below 256 bytes both times stay within 1..999 frames.
    const int time = chatToo ? 180 + (len / 2) * 5 : (len / 2 + 20) * 5;
    if (pfnActorBalloonSet) pfnActorBalloonSet(speakerId, message, len, lines, time);
    if (chatToo) ChatLineAdd(message, 0);
}

// The banner keeps what fits its 255 bytes, never half of a double-byte character.
void BannerTextSet(const char* text) {
    memset(szBanner, 0, sizeof szBanner);
    size_t n = 0;
    while (text[n]) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[n])) && text[n + 1] ? 2 : 1;
        if (n + step > static_cast<size_t>(kBannerBytes - 1)) break;
        n += step;
    }
    memcpy(szBanner, text, n);
}

void NoticeShow(const char* text) {
    BannerTextSet(text);
    iBannerTime = kBannerFrames;
    const DWORD lines = TextRendererWrapLinesF(kBannerLineBytes, kBannerLines, szBanner);
    const float halfWidth =
        lines > 1 ? 30.0f * iCharWidth : static_cast<float>(strlen(szBanner)) * 0.5f * iCharWidth;
    const float height = static_cast<float>(iCharHeight) * static_cast<float>(lines);
    fBannerLeft = kBannerCentreX - halfWidth;
    fBannerRight = kBannerCentreX + halfWidth;
    fBannerTop = kBannerCentreY - height / 2.0f;
    fBannerBottom = kBannerCentreY + height / 2.0f;
    // Speech balloons share this sprite, so the frame renderer sets these corners again from
    // the rectangle above before it draws the banner.
    if (pSprBalloon)
        ScreenQuadSetCorners(pSprBalloon, fBannerLeft - kBannerMargin, fBannerTop - kBannerMargin,
                             fBannerRight + kBannerMargin, fBannerBottom + kBannerMargin);
    ChatLineAdd(text, 4);
}

} // namespace

void ChatMessageShow(int kind, WORD speakerId, const char* name, const char* text) {
    if (!text) return;
    switch (kind) {
    case 0:
        SpeechShow(speakerId, text, true);
        break;
    case 1: {
        char sender[kActorNameBytes + 1] = {};
        if (name) memcpy(sender, name, strnlen(name, kActorNameBytes));
        SecretNameAdd(sender);
        ChatLineAdd(text, 1);
        break;
    }
    case 2:
    case 3:
    case 5:
    case 7:
        ChatLineAdd(text, kind);
        break;
    case 4:
        NoticeShow(text);
        break;
    case 6:
        SpeechShow(speakerId, text, false);
        break;
    case 8:
        ChatLineAdd(text, 6);
        break;
    default:
        break; // 9 and above, and anything below 0
    }
}
