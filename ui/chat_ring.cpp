// The chat panel's ring of 256 lines. iChatWrite is the next line to fill and iChatOldest the
// oldest kept, so the ring holds at most 255 lines; iChatView ends the part the panel shows.
// The scroll bar's thumb is derived from the view; the view comes from the thumb only when
// the mouse moves the thumb, so lines arriving never shift what a player scrolled back to.
#include "ui/chat.h"

#include <cstring>

const DWORD aChatKindColor[kChatKinds] = {
    0xFFFFFF, // 0 speech, help lines
    0x00FFFC, // 1 whispers
    0x2BA8FF, // 2 server message kind 2
    0xFF99D7, // 3 server message kind 3
    0xFFF600, // 4 notices
    0x12FF00, // 5 the client's own messages
    0x00FFA2, // 6 server message kind 8
    0x50FFC8, // 7 server message kind 7
    0xFFFFFF, // 8
    0xFF00FF, // 9
};

ChatLineRecord aChatLine[kChatLines];
int iChatWrite, iChatOldest, iChatView;
int iChatShowLines = kChatShowLinesMin;
int iChatLineCount;
float fChatScrollRatio;
int iChatThumb;

namespace {

int RingStep(int line, int by) {
    return ((line + by) % kChatLines + kChatLines) % kChatLines;
}

// The scroll bar's travel in pixels: 43 at 5 lines shown, 13 more for each further line.
int ScrollTravel() {
    return (iChatShowLines - kChatShowLinesMin) * 13 + 43;
}

// The line count and the ratio; false when every line fits the panel (ratio 0).
bool RatioCompute() {
    iChatLineCount = RingStep(iChatWrite, -iChatOldest);
    const int travel = ScrollTravel();
    if (iChatLineCount <= iChatShowLines || travel <= 0) {
        fChatScrollRatio = 0.0f;
        return false;
    }
    fChatScrollRatio = static_cast<float>(iChatLineCount - iChatShowLines) / travel;
    return true;
}

// The thumb follows the view; with nothing to scroll it rests at 0.
void ThumbCompute() {
    if (fChatScrollRatio > 0.0f)
        iChatThumb = static_cast<int>(ChatLinesBelowView() / fChatScrollRatio);
    else
        iChatThumb = 0;
}

// One ring line of up to 70 bytes from text; a double-byte character goes whole, so a line
// can reach 71 bytes. A lead byte right before the terminator is the text's last byte.
size_t PieceCut(const char* text, char* out) {
    size_t n = 0;
    while (n < static_cast<size_t>(kChatPieceBytes) && text[n]) {
        const bool pair = IsDBCSLeadByte(static_cast<BYTE>(text[n])) && text[n + 1];
        out[n] = text[n];
        ++n;
        if (pair) {
            out[n] = text[n];
            ++n;
        }
    }
    out[n] = 0;
    return n;
}

void PieceStore(const char* text, DWORD colour, size_t* used) {
    ChatLineRecord* line = &aChatLine[iChatWrite];
    memset(line->m_szText, 0, sizeof line->m_szText);
    *used = PieceCut(text, line->m_szText);
    line->m_dwColor = colour;

    const bool followed = iChatView == iChatWrite;
    if (followed) iChatView = RingStep(iChatView, 1);
    iChatWrite = RingStep(iChatWrite, 1);
    if (iChatWrite == iChatOldest) {
        // Full: the oldest line goes. A view scrolled back to it moves on with it, so the
        // panel still shows as many lines as it holds.
        iChatOldest = RingStep(iChatOldest, 1);
        if (!followed && ChatViewOffset() < iChatShowLines) iChatView = RingStep(iChatView, 1);
    }
}

} // namespace

int ChatViewOffset() {
    return RingStep(iChatView, -iChatOldest);
}
int ChatLinesBelowView() {
    return RingStep(iChatWrite, -iChatView);
}

void ChatLineAdd(const char* text, int colourKind) {
    if (!text) return;
    const DWORD colour =
        aChatKindColor[colourKind >= 0 && colourKind < kChatKinds ? colourKind : 0];
    const char* p = text;
    while (*p) {
        size_t used = 0;
        PieceStore(p, colour, &used);
        p += used;
    }
    if (!RatioCompute()) {
        iChatThumb = 0;
        return;
    }
    ThumbCompute();
}

void ChatScrollFromThumb() {
    const int below = static_cast<int>(static_cast<float>(iChatThumb) * fChatScrollRatio);
    iChatView = RingStep(iChatWrite, -below);
}

void ChatScrollUpdate() {
    if (!RatioCompute()) {
        // Everything fits: the panel shows the newest lines and there is nothing to scroll.
        iChatView = iChatWrite;
        iChatThumb = 0;
        return;
    }
    // A panel grown by several lines at once still ends up full. The view stays otherwise:
    // taken back from the truncated thumb it would jump by up to a ratio's worth of lines.
    while (ChatViewOffset() < iChatShowLines && iChatView != iChatWrite)
        ChatScrollDown();
    ThumbCompute();
}

void ChatScrollUp() {
    if (ChatViewOffset() <= iChatShowLines) return;
    iChatView = RingStep(iChatView, -1);
    ThumbCompute();
}

void ChatScrollDown() {
    if (iChatView != iChatWrite) iChatView = RingStep(iChatView, 1);
    ThumbCompute();
}
