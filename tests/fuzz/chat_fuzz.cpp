// The game server's chat messages on any bytes, as the in-game handler hands them over (kind,
// a 16-byte name field, the speaker, the text cut to 511 bytes), into a ring that is scrolled
// and resized between messages: the ring's numbers stay inside the ring, every ring line
// keeps its terminator and its length bound, and the banner keeps its own.
#include "tests/fuzz/fuzz.h"

#include "engine/text_renderer.h"
#include "ui/chat.h"
#include "ui/ui_state.h"

#include <cstdlib>
#include <cstring>

namespace {

char gSpeaker[17];

DWORD FuzzSpeakerName(WORD id, char* name, size_t size) {
    if (id % 3 == 0) return 0; // not every speaker is a live actor
    snprintf(name, size, "%s", gSpeaker);
    return 1;
}
void FuzzBalloonSet(WORD, const char* message, int len, int lines, int time) {
    if (len < 0 || len > 255 || strlen(message) != static_cast<size_t>(len) || lines < 0 ||
        lines > 10 || time < 1 || time > 999)
        abort();
}

void RingCheck() {
    for (int v : {iChatWrite, iChatOldest, iChatView})
        if (v < 0 || v >= kChatLines) abort();
    if (iChatShowLines > 0 && ChatViewOffset() < iChatShowLines && iChatLineCount > iChatShowLines)
        abort();
    for (const ChatLineRecord& line : aChatLine)
        if (strnlen(line.m_szText, sizeof line.m_szText) > 71) abort();
    if (strnlen(szBanner, sizeof szBanner) >= sizeof szBanner) abort();
    for (const auto& entry : szSecretIDList)
        if (strnlen(entry, sizeof entry) >= sizeof entry) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        pTextRenderer = TextRendererCreate(nullptr);
        if (pTextRenderer) TextRendererInit(pTextRenderer);
        pfnActorSpeakerName = FuzzSpeakerName;
        pfnActorBalloonSet = FuzzBalloonSet;
        ready = true;
    }
    // Each message: kind, scroll operation, speaker (2), name (16), text length (2), text.
    size_t at = 0;
    while (at + 22 <= size) {
        const int kind = data[at];
        const int op = data[at + 1];
        const WORD speaker = static_cast<WORD>(data[at + 2] | data[at + 3] << 8);
        char name[16];
        memcpy(name, data + at + 4, sizeof name);
        memcpy(gSpeaker, name, sizeof name);
        gSpeaker[16] = 0;
        size_t len = static_cast<size_t>(data[at + 20] | data[at + 21] << 8);
        at += 22;
        if (len > size - at) len = size - at;
        char text[512] = {};
        memcpy(text, data + at, len < 511 ? len : 511);
        at += len;

        ChatMessageShow(kind, speaker, name, text);
        switch (op % 6) {
        case 0:
            ChatScrollUp();
            break;
        case 1:
            ChatScrollDown();
            break;
        case 2:
            iChatShowLines = kChatShowLinesMin + op % (kChatShowLinesMax - kChatShowLinesMin + 1);
            ChatScrollUpdate();
            break;
        case 3:
            // The mouse keeps the thumb on the bar's travel.
            iChatThumb = op % ((iChatShowLines - kChatShowLinesMin) * 13 + 43 + 1);
            ChatScrollFromThumb();
            break;
        default:
            break;
        }
        RingCheck();
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    auto message = [](int kind, int op, int speaker, const char* name, const std::string& text) {
        std::string m(22, '\0');
        m[0] = static_cast<char>(kind);
        m[1] = static_cast<char>(op);
        m[2] = static_cast<char>(speaker & 0xFF);
        m[3] = static_cast<char>(speaker >> 8);
        memcpy(&m[4], name, strnlen(name, 16));
        m[20] = static_cast<char>(text.size() & 0xFF);
        m[21] = static_cast<char>(text.size() >> 8);
        return m + text;
    };
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += message(i % 10, i, i, "speaker", std::string(60 + i, 'a' + i % 26));
    return {
        message(0, 0, 1, "tom", "hello"),
        message(1, 1, 0, "fifteen_bytes_x_", "whisper"),
        message(4, 2, 0, "", std::string(300, 'n') + "\xA4\xA4"),
        message(6, 3, 2, "sixteen_byte_nam", std::string(69, 'x') + "\xA4"),
        many,
    };
}
