// Lines typed into the chat box: the chat commands, chat sent to the game server, the
// whisper target of a "/name" line and the typed-line history; the help and position
// answers; the check of a new character's name.
#include "ui/chat.h"
#include "engine/engine.h"
#include "engine/sound/music.h"
#include "net/net.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "ui/personal_shop.h"
#include "ui/ui.h"
#include "world/world.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kClientKind = 5; // colour kind of every command answer
constexpr int kHelpFirstLine = 29, kHelpLastLine = 92;
constexpr int kWhisperNameMax = 14;

// ASCII letters to lower case, one character at a time: the trail byte of a double-byte
// character can look like a letter and is left alone.
void LowerCase(char* text) {
    for (size_t i = 0; text[i]; ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(text[i]))) {
            if (!text[i + 1]) break;
            ++i;
        } else if (text[i] >= 'A' && text[i] <= 'Z') {
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        }
    }
}

void Answer(int line) {
    ChatLineAdd(MessageLine(line), kClientKind);
}

// Flips an option and tells the player: offLine when it was on, onLine when it was not.
void Toggle(DWORD* option, int offLine, int onLine) {
    if (*option == 1) {
        Answer(offLine);
        *option = 0;
    } else {
        Answer(onLine);
        *option = 1;
    }
}

void MusicToggle() {
    if (bEnableMusic == 1) {
        Answer(805);
        bEnableMusic = 0;
        if (bUseMusicPlayer == 1) MusicStop();
        return;
    }
    Answer(806);
    bEnableMusic = 1;
    char path[MAX_PATH + 80];
    if (iClientPhase == PHASE_PLAY && bUseMusicPlayer == 1 &&
        MapMusicPath(iMapNumber, path, sizeof path))
        MusicPlay(path);
}

void PersonalShopSetUp() {
    if (iPersonalShopState != 0) return;
    for (int& slot : aPersonalShopSlot)
        slot = -1;
    iPersonalShopState = 1;
    for (DWORD& price : aPersonalShopPrice)
        price = 0;
    WindowOpen(CnltPersonalSell);
    WindowOpen(CnltItem);
}

// The commands in the order they are tried; a command is the whole line. "/effect" and
// "/fog" are matched in any letter case, the others exactly as typed.
bool CommandRun(const char* line, const char* lower) {
    if (strcmp(lower, "/effect") == 0) {
        Toggle(&bEnableParticle, 117, 118);
    } else if (strcmp(lower, "/fog") == 0) {
        Toggle(&bEnableFog, 119, 120);
    } else if (strcmp(line, "/skip") == 0) {
        Toggle(&bFrameSkip, 121, 122);
    } else if (strcmp(line, "/where") == 0) {
        PositionPrint();
    } else if (strcmp(line, "/help") == 0 || strcmp(line, "/h") == 0) {
        HelpLinesPrint();
    } else if (strcmp(line, "/savechat") == 0) {
        ChatLogSave();
    } else if (strcmp(line, "/sound") == 0) {
        Toggle(&bEnableSound, 123, 124);
    } else if (strcmp(line, "/music") == 0) {
        MusicToggle();
    } else if (strcmp(line, "/sell") == 0) {
        PersonalShopSetUp();
    } else {
        return false;
    }
    return true;
}

// "/name text": the word after the slash, up to the first blank, becomes the whisper
// target when an entry can hold it.
void WhisperTargetTake(const char* line) {
    if (line[0] != '/') return;
    const char* word = line + 1;
    const size_t len = strcspn(word, " ");
    if (len == 0 || len > static_cast<size_t>(kWhisperNameMax)) return;
    char name[kWhisperNameMax + 1] = {};
    memcpy(name, word, len);
    SecretNameAdd(name);
}

// A float position as the whole number it truncates to; values no int holds are clamped.
int TruncatedPosition(float v) {
    if (!std::isfinite(v)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

void ChatLineSend(const char* text, int length) {
    if (iClientState != STATE_PLAY || wOwnActorId == 0xFFFF || !text || length < 0) return;
    char line[kChatLineBytes] = {};
    const size_t n = strnlen(text, length < kChatLineBytes - 1 ? length : kChatLineBytes - 1);
    memcpy(line, text, n);
    char lower[kChatLineBytes];
    memcpy(lower, line, sizeof lower);
    LowerCase(lower);

    if (CommandRun(line, lower)) {
        // A command is no whisper target ("/help" names nobody), but it can be recalled.
        ChatHistoryAdd(line);
        return;
    }
    if (pfnOwnActorStatus && (pfnOwnActorStatus() & kStatusChatBlocked))
        Answer(125);
    else
        ReqChat(line, static_cast<int>(n));
    WhisperTargetTake(line);
    ChatHistoryAdd(line);
}

void HelpLinesPrint() {
    for (int n = kHelpFirstLine; n <= kHelpLastLine; ++n) {
        const char* line = MessageLine(n);
        if (line[0]) ChatLineAdd(line, 0);
    }
}

void PositionPrint() {
    const char *name = nullptr, *file = nullptr;
    float x = 0.0f, z = 0.0f;
    if (iMapNumber < 0 || iMapNumber >= kMapCount || !pfnMapNamesGet ||
        !pfnMapNamesGet(iMapNumber, &name, &file))
        return;
    if (!pfnOwnActorPosition || !pfnOwnActorPosition(&x, &z)) return;
    char out[kChatLineBytes];
    MessageFormat(out, sizeof out, 94, "ssdd", name ? name : "", file ? file : "",
                  TruncatedPosition(x), TruncatedPosition(z));
    ChatLineAdd(out, kClientKind);
}

DWORD MapMusicPath(int map, char* out, size_t outSize) {
    if (!out || outSize == 0) return 0;
    out[0] = 0;
    // Entry map + 1: map 33, the last, has none, and neither has a map number from outside
    // the table.
    if (map < 0 || map + 1 >= kMapMusicEntries) return 0;
    const char* file = aMapMusic[map + 1];
    if (!file[0]) return 0;
    const int n = snprintf(out, outSize, "%s\\BGM\\%.*s", szCurrentDir,
                           static_cast<int>(sizeof aMapMusic[0]), file);
    if (n < 0 || static_cast<size_t>(n) >= outSize) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int CharNameCheck(const char* name) {
    if (!name || strnlen(name, 3) < 3) return 0;
    char copy[32] = {};
    memcpy(copy, name, strnlen(name, sizeof copy - 1));
    LowerCase(copy);
    // Characters, not bytes: a trail byte that reads as "g" or "m" is part of its character.
    bool afterG = false;
    for (size_t i = 0; copy[i]; ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(copy[i]))) {
            afterG = false;
            if (!copy[i + 1]) break;
            ++i;
            continue;
        }
        if (afterG && copy[i] == 'm') return 0;
        afterG = copy[i] == 'g';
    }
    return 1;
}
