// The chat panel's ring of lines and its view and scroll-bar numbers, the server's chat
// messages (balloons, whispers, the notice banner), the whisper-name and typed-line lists,
// the chat commands, the saved chat log and the check of a new character's name.
#pragma once

#include "platform/win.h"

#include <cstddef>

struct ChatLineRecord {
    char m_szText[256]; // at most 71 bytes used, NUL-terminated
    DWORD m_dwColor;    // GDI colour value 0x00BBGGRR
};

constexpr int kChatLines = 256;
constexpr int kChatPieceBytes = 70;  // a ring line takes characters while below this
constexpr int kChatKinds = 10;       // colour kinds 0..9
constexpr int kChatShowLinesMin = 5; // the panel shows 5..15 lines
constexpr int kChatShowLinesMax = 15;
extern const DWORD aChatKindColor[kChatKinds];

extern ChatLineRecord aChatLine[kChatLines];
extern int iChatWrite;         // the line the next text goes into
extern int iChatOldest;        // the oldest line kept
extern int iChatView;          // the end of the shown part; iChatWrite while the newest are shown
extern int iChatShowLines;     // lines the panel shows
extern int iChatLineCount;     // lines in the ring
extern float fChatScrollRatio; // ring lines per pixel of scroll-bar travel; 0 when all fit
extern int iChatThumb;         // scroll-bar thumb offset in pixels; 0 when all lines fit

// ---- The ring ----------------------------------------------------------------------------
// Appends a text in colour kind 0..9 (another kind shows in kind 0's colour), cut into ring
// lines of up to 70 bytes (71 when a double-byte character starts at byte 69). A view
// scrolled back stays on its lines; a full ring drops its oldest line.
void ChatLineAdd(const char* text, int colourKind);
int ChatViewOffset();     // lines between iChatOldest and iChatView
int ChatLinesBelowView(); // lines between iChatView and iChatWrite
// After the panel changed its size: the count and the ratio again, the view moved on until
// the panel is full (or shows the newest; all of it when every line fits), the thumb from
// the view.
void ChatScrollUpdate();
void ChatScrollUp();        // one line back, unless the oldest lines are shown
void ChatScrollDown();      // one line on, unless the newest are shown
void ChatScrollFromThumb(); // the view from a thumb the mouse moved

// ---- Messages of the game server ---------------------------------------------------------
// A chat message (SM_CHAT): kind 0 speech (balloon and chat line), 1 whisper, 2/3/5/7 chat
// lines, 4 notice (banner and chat line), 6 balloon only, 8 a chat line in kind 6; 9 and
// above are ignored. name is the sender's (at most 16 bytes are read), text at most 511.
void ChatMessageShow(int kind, WORD speakerId, const char* name, const char* text);

constexpr int kBannerBytes = 256; // 255 bytes of text and the NUL
constexpr int kBannerFrames = 600;
extern char szBanner[kBannerBytes];
extern int iBannerTime; // frames the banner stays; the frame renderer counts it down
// The banner text's box (not the background, which the renderer grows by 5 on each side).
extern float fBannerLeft, fBannerRight, fBannerTop, fBannerBottom;

// The chat's calls into the actor and map tables; tests put fakes here. Defaults:
// ActorSpeakerName, ActorBalloonSet, OwnActorStatus, OwnActorPosition and MapNamesGet.
extern DWORD (*pfnActorSpeakerName)(WORD id, char* name, size_t size);
extern void (*pfnActorBalloonSet)(WORD id, const char* message, int len, int lines, int time);
extern WORD (*pfnOwnActorStatus)();
extern DWORD (*pfnOwnActorPosition)(float* x, float* z);
extern DWORD (*pfnMapNamesGet)(int map, const char** name, const char** file);

// ---- Whisper names and typed lines -------------------------------------------------------
// The whisper names are szSecretIDList (ui/ui_state.h), entry 0 the current whisper target.
extern int iSecretCursor; // entry chosen with UP/DOWN, -1 for none
constexpr int kChatHistoryCount = 10;
constexpr int kChatHistoryBytes = 256;
extern char szChatHistory[kChatHistoryCount][kChatHistoryBytes]; // entry 0 the newest
extern int iChatHistoryCursor; // entry chosen with CONTROL+UP/DOWN, -1 for none

// A name already in the list stays where it is; a new one goes in front (the last drops).
// An empty name, or one longer than an entry's 14 bytes, is not added.
void SecretNameAdd(const char* name);
void SecretNameSelect(int index); // 0..19: that entry moves to the front; others do nothing
// A text that no entry begins with goes in front (the last drops); an empty text is not added.
void ChatHistoryAdd(const char* text);
void ChatHistoryRecall(int index); // 0..9: that entry moves to the front

// ---- Typed lines -------------------------------------------------------------------------
constexpr WORD kStatusChatBlocked = 0x4000; // own status bit: typed chat is refused
constexpr int kChatLineBytes = 256;         // a typed line is read up to 255 bytes
// A line typed into the chat box (only in play with an own actor): a command, or chat sent
// to the server; then the whisper target of a "/name" line and the typed-line history.
void ChatLineSend(const char* text, int length);
void HelpLinesPrint(); // message lines 29 to 92, each that is not empty
void PositionPrint();  // the current map and the own position (message line 94)
void ChatLogSave();    // the ring into "ChatLog\Chat<date>_<N>.txt" (message lines 95 to 97)
// The map's music file "%s\BGM\%s" into out: 1, or 0 when the map has no music entry.
DWORD MapMusicPath(int map, char* out, size_t outSize);

// 1 when the name may be used for a new character: 3 bytes or more and no "gm" in any case.
int CharNameCheck(const char* name);
