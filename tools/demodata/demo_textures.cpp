// The demo's textures: flat colours and simple shapes of our own, in the client's packed
// TXB form (type 3: A8R8G8B8 pixels, bottom row first, one zlib stream).
#include "tools/demodata/demodata.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kTxbHeaderBytes = 32; // "TXB ", u16 width, u16 height, u8 type, 23 zero bytes
constexpr int kTxbTypeArgb = 3;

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

void Put8(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
}
void Put16(std::string& s, unsigned v) {
    Put8(s, v);
    Put8(s, v >> 8);
}

bool TxbBuild(const Canvas& c, std::string* out) {
    std::string raw;
    raw.reserve(c.px.size() * 4);
    for (int y = c.height - 1; y >= 0; --y)
        for (int x = 0; x < c.width; ++x) {
            const uint32_t p = c.px[size_t(y) * c.width + x];
            Put8(raw, p), Put8(raw, p >> 8), Put8(raw, p >> 16), Put8(raw, p >> 24); // B G R A
        }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  9) != Z_OK)
        return false;
    packed.resize(size);
    out->assign("TXB ");
    Put16(*out, static_cast<unsigned>(c.width));
    Put16(*out, static_cast<unsigned>(c.height));
    Put8(*out, kTxbTypeArgb);
    out->append(kTxbHeaderBytes - out->size(), '\0');
    *out += packed;
    return true;
}

// The pictures. Opaque colours have alpha 0xFF; 0 is the transparent background.
Canvas Mouse() {
    Canvas c(256, 128, 0);
    for (int cell = 0; cell < 8; ++cell) { // a row of arrow cursors, one per 32 pixels
        c.Arrow(cell * 32 + 1, 1, 20, 0xFF202020);
        c.Arrow(cell * 32 + 3, 4, 14, 0xFFF0E0A0);
    }
    c.Frame(0, 64, 32, 96, 2, 0xFFF0E0A0); // a target cursor
    return c;
}
Canvas SystemIme() {
    Canvas c(32, 32, 0xFF304060);
    c.Frame(0, 0, 32, 32, 2, 0xFFC0C8D8);
    return c;
}
Canvas Interface() {
    Canvas c(1024, 1024, 0xFF283040);
    for (int y = 0; y < 1024; y += 128)
        for (int x = 0; x < 1024; x += 128) {
            c.Frame(x, y, x + 128, y + 128, 3, 0xFF8090A8);
            c.Rect(x + 16, y + 16, x + 112, y + 40, 0xFF405070);
        }
    return c;
}
Canvas Effect() {
    Canvas c(512, 512, 0);
    DemoEffectPaint(c.px.data());
    return c;
}
Canvas Logo() {
    Canvas c(512, 512, 0xFF000000);
    c.Disc(256, 230, 120, 0xFF2050A0);
    c.Frame(96, 380, 416, 430, 6, 0xFFE0E0E0);
    return c;
}
Canvas LoginBackground() {
    Canvas c(1024, 1024, 0xFF102030);
    for (int y = 0; y < 600; y += 40)
        c.Rect(4, 4 + y, 804, 24 + y, 0xFF18304A);
    c.Frame(4, 4, 804, 604, 4, 0xFF406080);
    return c;
}
Canvas LoginDialog() {
    Canvas c(512, 1024, 0);
    c.Rect(0, 0, 320, 240, 0xE0203048);
    c.Frame(0, 0, 320, 240, 3, 0xFFA0B0C8);
    for (int b = 0; b < 8; ++b)
        c.Rect(8 + (b % 4) * 120, 260 + (b / 4) * 40, 120 + (b % 4) * 120, 290 + (b / 4) * 40,
               0xFF506890);
    return c;
}
Canvas AllClass() {
    Canvas c(1024, 512, 0);
    const uint32_t colours[6] = {0xFFA04040, 0xFF40A040, 0xFF4040A0,
                                 0xFFA0A040, 0xFF40A0A0, 0xFFA040A0};
    for (int k = 0; k < 6; ++k) {
        const int x = static_cast<int>(k * 170.6);
        c.Rect(x + 40, 60, x + 130, 360, colours[k]);
        c.Disc(x + 85, 40, 30, colours[k]);
    }
    return c;
}

} // namespace

const DemoTexture kDemoTextures[] = {
    {"Mouse", 256, 128},        {"SystemIme", 32, 32},   {"InterFace", 1024, 1024},
    {"Effect", 512, 512},       {"brox", 512, 512},      {"LoginBG", 1024, 1024},
    {"LoginDialog", 512, 1024}, {"AllClass", 1024, 512},
};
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
    return false;
}

bool DemoTxbBuild(int width, int height, const std::vector<uint32_t>& argb, std::string* out) {
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) return false;
    Canvas c(width, height, 0);
    c.px = argb;
    return TxbBuild(c, out);
}
