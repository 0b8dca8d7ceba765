// The text renderer on any text: the first byte picks the style, the next two a wrap width
// and a line count, the rest is the text (up to its first NUL). The text is drawn as it
// stands, wrapped, and one line of it; measured by the line splitter and both wrappers; and
// used as a format through the checked formatter (as message lines are) with a number and a
// text as arguments. The renderer draws with the client's font on a software device; its
// cache is aged so that new texts keep finding entries.
#include "tests/fuzz/fuzz.h"
#include "tests/support/d3d_fixture.h"

#include "engine/text_renderer.h"
#include "shell/shell.h"

#include <string>

namespace {

D3DTestDevice gScreen; // lives as long as the process

bool RendererMade() {
    static bool made = [] {
        if (!gScreen.Make(800, 600, D3DFMT_X8R8G8B8, false)) return false;
        hFontSmall =
            CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
        iCharHeight = 12, iCharWidth = 6;
        if (!hFontSmall) return false;
        pTextRenderer = TextRendererCreate(gScreen.dev);
        return pTextRenderer && TextRendererInit(pTextRenderer) == 1;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || !RendererMade()) return 0;
    const DWORD style = data[0] % 3;
    const DWORD wrap = data[1], lines = data[2] % 70;
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    const char* t = text.c_str();
    TextRendererDrawText(style, 10, 10, 255, 0x00FFFFFF, 0x00102030, t);
    TextRendererDrawWrapped(style, 10, 200, 200, 0x0000FFFF, 0, wrap, lines, t);
    TextRendererDrawLine(style, 400, 10, 128, 0x000000FF, 0, lines, t);
    TextRendererSplitLines(t, "");
    TextRendererSplitLines(t, "ds", 12345, "name");
    TextRendererDraw(style, 5, 500, 255, 0x00FFFFFF, 0, t, "ds", -1, "\xA4\xA4\xA4\xE5");
    TextRendererWrapLines(wrap, lines, t);
    TextRendererWrapLinesF(wrap, lines, t);
    for (int i = 0; i < 4; ++i)
        TextRendererAgeCache();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    auto with = [](int style, int wrap, int lines, const std::string& text) {
        return std::string{static_cast<char>(style), static_cast<char>(wrap),
                           static_cast<char>(lines)} +
               text;
    };
    return {with(0, 20, 3, "Orvane\nsecond line\n\xA4\xA4\xA4\xE5 Big5"),
            with(1, 7, 2, "\xA4\xA4\xA4\xE5\xA4\xA4\xA4\xE5\xA4\xA4 wrap at a double byte"),
            with(2, 255, 64, std::string(300, 'x') + "\n" + std::string(70, '\n')),
            with(0, 30, 10, "%s (%d)\n%2.2f %hhd %99d"), with(1, 2, 1, "\xA4")};
}
