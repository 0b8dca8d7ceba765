// Drawing for the demo's interface pictures.
#include "tools/demodata/demo_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The 5 x 7 font: each row of a glyph is five bits, the left pixel in bit 4.
struct Glyph {
    char ch;
    // Top row first. 0x11 lights the two outer pixels and 0x1F the whole row.
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'%', {0x19, 0x19, 0x02, 0x04, 0x08, 0x13, 0x13}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
};

// Folds lower case to upper, then searches the table in order. Null means the font has no such
// glyph, as for a space; Text then draws nothing but still moves on.
const Glyph* GlyphFind(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.ch == c) return &g;
    return nullptr;
}

// Five columns and one clear one, also for a character without a glyph; a space is narrower.
int Advance(char c) {
    return c == ' ' ? 4 : 6;
}

// The shift picks the channel: 0 blue, 8 green, 16 red, 24 alpha. The result is signed so that Mix
// can take differences that go below zero.
int Channel(uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

} // namespace

namespace art {
// Alpha is mixed like the colours. Keep num within 0..den and den above zero: beyond that a
// channel can leave 0..255 and spill into its neighbours. Halfway from 38 to 255 gives 38 + 217 /
// 2 = 146.
uint32_t Mix(uint32_t a, uint32_t b, int num, int den) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = Channel(a, shift), cb = Channel(b, shift);
        out |= static_cast<uint32_t>(ca + (cb - ca) * num / den) << shift;
    }
    return out;
}
// Alpha stays as it is. At 70 percent a channel of 90 becomes 63; above 100 percent the colour
// gets lighter, and the cap at 255 keeps a channel from running into the next.
uint32_t Darker(uint32_t c, int percent) {
    uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= static_cast<uint32_t>(std::min(255, Channel(c, shift) * percent / 100)) << shift;
    return out;
}
} // namespace art

// Points off the canvas are ignored, so the shapes built on this may overlap its edges.
void ArtCanvas::Set(int x, int y, uint32_t argb) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[size_t(y) * width + x] = argb;
}

// Off the canvas reads as 0, the same as a fully clear pixel.
uint32_t ArtCanvas::Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? px[size_t(y) * width + x] : 0;
}

// The loop bounds are clipped to the canvas once, so the inner write needs no test. A zero or
// negative size draws nothing.
void ArtCanvas::Rect(int x, int y, int w, int h, uint32_t argb) {
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width, x + w); ++i)
            px[size_t(j) * width + i] = argb;
}

void ArtCanvas::Frame(int x, int y, int w, int h, uint32_t argb) {
    Rect(x, y, w, 1, argb);
    Rect(x, y + h - 1, w, 1, argb);
    Rect(x, y, 1, h, argb);
    Rect(x + w - 1, y, 1, h, argb);
}

void ArtCanvas::Gradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom) {
    // Dividing by h - 1 makes the last row exactly the bottom colour; the floor of 1 keeps a
    // single row from dividing by zero and gives it the top colour.
    for (int j = 0; j < h; ++j)
        Rect(x, y + j, w, 1, art::Mix(top, bottom, j, std::max(1, h - 1)));
}

void ArtCanvas::Bevel(int x, int y, int w, int h, uint32_t face, bool raised) {
    Rect(x, y, w, h, face);
    // Sinking the box swaps the sides: the shade moves to the top and left, and a weaker highlight
    // goes to the bottom and right.
    const uint32_t hi = raised ? art::Mix(face, art::kWhite, 1, 2) : art::kShade;
    const uint32_t lo = raised ? art::kShade : art::Mix(face, art::kWhite, 1, 3);
    // A box under 8 pixels either way gets a one-pixel edge, to leave some face showing.
    const int t = w >= 8 && h >= 8 ? 2 : 1;
    for (int k = 0; k < t; ++k) {
        Rect(x + k, y + k, w - 2 * k, 1, hi);
        Rect(x + k, y + k, 1, h - 2 * k, hi);
        // Drawn after the top and left edges, so the lower left and upper right corners take this
        // colour.
        Rect(x + k, y + h - 1 - k, w - 2 * k, 1, lo);
        Rect(x + w - 1 - k, y + k, 1, h - 2 * k, lo);
    }
}

void ArtCanvas::Inset(int x, int y, int w, int h, uint32_t face) {
    Rect(x, y, w, h, face);
    Rect(x, y, w, 1, art::kShade);
    Rect(x, y, 1, h, art::kShade);
    Rect(x, y + h - 1, w, 1, art::Mix(face, art::kLight, 2, 3));
    Rect(x + w - 1, y, 1, h, art::Mix(face, art::kLight, 2, 3));
}

void ArtCanvas::Panel(int x, int y, int w, int h, const char* title, int titleHeight) {
    Bevel(x, y, w, h, art::kPanel);
    // A faint diagonal weave, so that a panel reads as a surface and not a hole.
    for (int j = y + 3; j < y + h - 3; ++j)
        for (int i = x + 3; i < x + w - 3; ++i)
            if ((i + j) % 6 == 0) Set(i, j, art::Mix(art::kPanel, art::kLight, 1, 8));
    // The strip starts 3 pixels in, clear of the two-pixel bevel, and covers the weave drawn
    // before it. With a height of 0 the title is skipped too, even if one is given.
    if (titleHeight > 0) {
        Gradient(x + 3, y + 3, w - 6, titleHeight, art::Mix(art::kPanelDark, art::kButton, 1, 2),
                 art::kPanelDark);
        Rect(x + 3, y + 3 + titleHeight, w - 6, 1, art::kGold);
        if (title) TextCentred(x + 3, y + 3, w - 6, titleHeight, title, art::kGold);
    }
}

void ArtCanvas::Button(int x, int y, int w, int h, const char* label, bool pressed, uint32_t face) {
    const uint32_t f = pressed ? art::Darker(face, 70) : face;
    Bevel(x, y, w, h, f, !pressed);
    // A sheen over the upper half of the raised face, inside the bevel and under the label. For h
    // = 20 it covers 8 rows from y + 2.
    if (!pressed && h > 6) Rect(x + 2, y + 2, w - 4, (h - 4) / 2, art::Mix(f, art::kWhite, 1, 6));
    if (label) {
        const int o = pressed ? 1 : 0;
        TextCentred(x + o, y + o, w, h, label, pressed ? art::kGold : art::kText);
    }
}

// Tests each pixel against a triangle in a unit box, with its tip on the side dir names. For UP in
// a 5 x 5 box, row 0 has v = 0.1 and lights only the middle column, row 2 lights three and row 4
// all five.
void ArtCanvas::Triangle(int x, int y, int w, int h, Dir dir, uint32_t argb) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            bool in = false;
            // Sampling at pixel centres keeps the shape symmetrical for odd and even sizes.
            const double u = (i + 0.5) / w, v = (j + 0.5) / h;
            switch (dir) {
            case UP:
                in = std::fabs(u - 0.5) <= v * 0.5;
                break;
            case DOWN:
                in = std::fabs(u - 0.5) <= (1 - v) * 0.5;
                break;
            case LEFT:
                in = std::fabs(v - 0.5) <= u * 0.5;
                break;
            case RIGHT:
                in = std::fabs(v - 0.5) <= (1 - u) * 0.5;
                break;
            }
            if (in) Set(x + i, y + j, argb);
        }
}

void ArtCanvas::ArrowButton(int x, int y, int w, int h, Dir dir, bool pressed) {
    Bevel(x, y, w, h, pressed ? art::Darker(art::kButton, 70) : art::kButton, !pressed);
    const int o = pressed ? 1 : 0;
    // The triangle keeps one pixel from the box's sides and shifts by one when pressed, as a
    // button's label does. Tiny boxes get the bevel alone.
    if (w > 4 && h > 4)
        Triangle(x + 1 + o, y + 1 + o, w - 2, h - 2, dir, pressed ? art::kGold : art::kText);
}

// The bounds include both ends, so the disc is 2r + 1 pixels across and r = 0 gives one pixel.
void ArtCanvas::Disc(int cx, int cy, int r, uint32_t argb) {
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i)
            if (i * i + j * j <= r * r) Set(cx + i, cy + j, argb);
}

void ArtCanvas::Ring(int cx, int cy, int r, int thickness, uint32_t argb) {
    // The hole's radius stops at zero. A thickness of r or more therefore fills all but the centre
    // pixel, since d must be greater than 0.
    const int inner = std::max(0, r - thickness);
    for (int j = -r; j <= r; ++j)
        for (int i = -r; i <= r; ++i) {
            const int d = i * i + j * j;
            if (d <= r * r && d > inner * inner) Set(cx + i, cy + j, argb);
        }
}

void ArtCanvas::Line(int x0, int y0, int x1, int y1, uint32_t argb, int thickness) {
    // One step per pixel along the longer axis, so the line has no gaps. From (0,0) to (6,3) there
    // are 6 steps, and step 3 lands on (3,1) as the division drops the fraction.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s) {
        // Equal end points give no steps; the test avoids a division by zero and one square is
        // still drawn.
        const int x = steps ? x0 + (x1 - x0) * s / steps : x0;
        const int y = steps ? y0 + (y1 - y0) * s / steps : y0;
        Rect(x - thickness / 2, y - thickness / 2, thickness, thickness, argb);
    }
}

void ArtCanvas::Bar(int x, int y, int w, int h, uint32_t argb) {
    Gradient(x, y, w, h, art::Mix(argb, art::kWhite, 1, 3), art::Darker(argb, 55));
    // Has to follow the gradient, whose first row it replaces.
    Rect(x, y, w, 1, art::Mix(argb, art::kWhite, 2, 3));
}

int ArtCanvas::TextWidth(const char* text, int scale) {
    int w = 0;
    for (const char* p = text; *p; ++p)
        w += Advance(*p);
    // The clear column after the last letter is not counted: "AB" is 6 + 6 - 1 = 11 wide, or 22 at
    // scale 2. Empty text gives 0 and not -1.
    return w > 0 ? (w - 1) * scale : 0;
}

void ArtCanvas::Text(int x, int y, const char* text, uint32_t argb, int scale) {
    for (const char* p = text; *p; ++p) {
        // Each set bit becomes a square of scale pixels; 0x10 >> c walks from the left column, bit
        // 4, to bit 0. Clear bits leave the background alone.
        if (const Glyph* g = GlyphFind(*p))
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (g->rows[r] & (0x10 >> c))
                        Rect(x + c * scale, y + r * scale, scale, scale, argb);
        x += Advance(*p) * scale;
    }
}

void ArtCanvas::TextCentred(int x, int y, int w, int h, const char* text, uint32_t argb,
                            int scale) {
    // Letters are 7 rows high, and the + 1 puts an odd spare row above them: in a 14-pixel box the
    // text starts 4 down and leaves 3 below. Text wider than the box sticks out on both sides.
    const int tx = x + (w - TextWidth(text, scale)) / 2, ty = y + (h - 7 * scale + 1) / 2;
    // The shadow goes first so that the letters cover it; its offset stays one pixel at any scale.
    Text(tx + 1, ty + 1, text, 0xFF000000u, scale);
    Text(tx, ty, text, argb, scale);
}

void ArtCanvas::TextDown(int x, int y, const char* text, uint32_t argb) {
    // Seven rows and a clear one per character. A space takes the full 8 here, though it is
    // narrower than a letter across.
    for (const char* p = text; *p; ++p, y += 8) {
        // Text reads up to a terminating zero, so each character is passed as a string of its own.
        const char one[2] = {*p, 0};
        Text(x, y, one, argb);
    }
}
