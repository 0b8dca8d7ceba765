// The demo's textures: flat colours and simple shapes of our own, in the client's packed
// TXB form (type 3: A8R8G8B8 pixels, bottom row first, one zlib stream).
#include "tools/demodata/demodata.h"
#include "tools/demodata/demo_art.h"
#include "tools/demodata/txb_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A picture being painted, ARGB, top row first.
struct Canvas {
    int width, height;
    std::vector<uint32_t> px;
    Canvas(int w, int h, uint32_t fill) : width(w), height(h), px(size_t(w) * h, fill) {}
    void Rect(int x0, int y0, int x1, int y1, uint32_t argb) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                px[size_t(y) * width + x] = argb;
    }
    void Frame(int x0, int y0, int x1, int y1, int t, uint32_t argb) {
        Rect(x0, y0, x1, y0 + t, argb);
        Rect(x0, y1 - t, x1, y1, argb);
        Rect(x0, y0, x0 + t, y1, argb);
        Rect(x1 - t, y0, x1, y1, argb);
    }
    // A right triangle with its right angle at (x, y), legs of n pixels right and down: the
    // shape of an arrow cursor.
    void Arrow(int x, int y, int n, uint32_t argb) {
        for (int dy = 0; dy < n; ++dy)
            Rect(x, y + dy, x + n - dy, y + dy + 1, argb);
    }
    void Disc(int cx, int cy, int r, uint32_t argb) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    Rect(x, y, x + 1, y + 1, argb);
    }
};

bool TxbBuild(const Canvas& c, std::string* out) {
    *out = txbwriter::TxbArgb(c.width, c.height, c.px);
    return !out->empty();
}

// The interface pictures are painted from the client's own sprite table.
Canvas FromArt(const char* name) {
    ArtCanvas art;
    DemoInterfaceArt(name, &art);
    Canvas c(art.width, art.height, 0);
    c.px = art.px;
    return c;
}

// The pictures. Opaque colours have alpha 0xFF; 0 is the transparent background.
Canvas Mouse() {
    return FromArt("Mouse");
}
Canvas SystemIme() {
    return FromArt("SystemIme");
}
Canvas Interface() {
    return FromArt("InterFace");
}
Canvas Effect() {
    Canvas c(512, 512, 0);
    DemoEffectPaint(c.px.data());
    return c;
}
Canvas Logo() {
    return FromArt("brox");
}
Canvas LoginBackground() {
    return FromArt("LoginBG");
}
Canvas LoginDialog() {
    return FromArt("LoginDialog");
}
Canvas AllClass() {
    return FromArt("AllClass");
}

} // namespace

// clang-format off
const DemoTexture kDemoTextures[] = {
    {"Mouse", 256, 128},        {"SystemIme", 32, 32},   {"InterFace", 1024, 1024},
    {"Effect", 512, 512},       {"brox", 512, 512},      {"LoginBG", 1024, 1024},
    {"LoginDialog", 512, 1024}, {"AllClass", 1024, 512},
    // The rest of the interface pictures.
    {"ExtEffect", 256, 256}, {"Item", 1024, 1024}, {"Skill", 256, 512},
    {"Orvane_desktop01", 1024, 1024}, {"Orvane_desktop02", 1024, 1024},
    {"Orvane_desktop03", 1024, 1024}, {"Orvane_desktop04", 1024, 1024},
    {"Orvane_desktop05", 1024, 1024}, {"Orvane_desktop06", 1024, 1024},
};
// clang-format on
const size_t kDemoTextureCount = sizeof kDemoTextures / sizeof kDemoTextures[0];

bool DemoTextureBuild(const char* name, std::string* out) {
    const std::string n = name;
    if (n == "Mouse") return TxbBuild(Mouse(), out);
    if (n == "SystemIme") return TxbBuild(SystemIme(), out);
    if (n == "InterFace") return TxbBuild(Interface(), out);
    if (n == "Effect") return TxbBuild(Effect(), out);
    if (n == "brox") return TxbBuild(Logo(), out);
    if (n == "LoginBG") return TxbBuild(LoginBackground(), out);
    if (n == "LoginDialog") return TxbBuild(LoginDialog(), out);
    if (n == "AllClass") return TxbBuild(AllClass(), out);
    ArtCanvas art;
    if (DemoInterfaceArt(n, &art)) return TxbBuild(FromArt(name), out);
    return false;
}

bool DemoTxbBuild(int width, int height, const std::vector<uint32_t>& argb, std::string* out) {
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) return false;
    Canvas c(width, height, 0);
    c.px = argb;
    return TxbBuild(c, out);
}
