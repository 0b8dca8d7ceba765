// Drawing for the demo's interface pictures: a canvas of ARGB pixels with bevelled panels,
// buttons with labels, arrows, gauges, grooves, simple shapes and a 5 x 7 pixel font of our own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArtCanvas {
    int width = 0, height = 0;
    std::vector<uint32_t> px; // ARGB, top row first

    ArtCanvas() = default;
    ArtCanvas(int w, int h, uint32_t fill) : width(w), height(h), px(size_t(w) * h, fill) {}

    void Set(int x, int y, uint32_t argb);
    uint32_t Get(int x, int y) const;
    void Rect(int x, int y, int w, int h, uint32_t argb);  // filled
    void Frame(int x, int y, int w, int h, uint32_t argb); // one pixel outline
    // Top to bottom from one colour to the other.
    void Gradient(int x, int y, int w, int h, uint32_t top, uint32_t bottom);
    // A raised (or, pressed, sunken) bevel of two pixels around a filled face.
    void Bevel(int x, int y, int w, int h, uint32_t face, bool raised = true);
    // A dark sunken field, as text boxes, slots and grooves are.
    void Inset(int x, int y, int w, int h, uint32_t face = 0xFF0E1420);
    // A window panel: bevelled body, a darker title strip of titleHeight pixels (0 none) and
    // an optional title centred in it.
    void Panel(int x, int y, int w, int h, const char* title = nullptr, int titleHeight = 14);
    // A labelled button: raised with the label in light text, or pressed (sunken, darker,
    // the label one pixel down and right).
    void Button(int x, int y, int w, int h, const char* label, bool pressed = false,
                uint32_t face = 0xFF3C5A8C);
    // A filled triangle pointing up, down, left or right inside the box.
    enum Dir { UP, DOWN, LEFT, RIGHT };
    void Triangle(int x, int y, int w, int h, Dir dir, uint32_t argb);
    // A small arrow button: a bevelled box with a triangle, pressed or not.
    void ArrowButton(int x, int y, int w, int h, Dir dir, bool pressed = false);
    void Disc(int cx, int cy, int r, uint32_t argb);
    void Ring(int cx, int cy, int r, int thickness, uint32_t argb);
    void Line(int x0, int y0, int x1, int y1, uint32_t argb, int thickness = 1);
    // A gauge: a bright bar with a darker lower half and a light top edge.
    void Bar(int x, int y, int w, int h, uint32_t argb);

    // Text in the 5 x 7 font (upper case letters, digits and a few signs; lower case is
    // drawn as upper case), one pixel between letters, scaled by an integer.
    static int TextWidth(const char* text, int scale = 1);
    void Text(int x, int y, const char* text, uint32_t argb, int scale = 1);
    // Centred in the box, with a one-pixel dark shadow.
    void TextCentred(int x, int y, int w, int h, const char* text, uint32_t argb, int scale = 1);
    // Top to bottom, one letter under another.
    void TextDown(int x, int y, const char* text, uint32_t argb);
};

// Colours the interface pictures share.
namespace art {
constexpr uint32_t kPanel = 0xFF26324C;     // window body
constexpr uint32_t kPanelDark = 0xFF161E30; // title strips and grooves
constexpr uint32_t kLight = 0xFF8898C0;     // bevel highlight
constexpr uint32_t kShade = 0xFF0A0E18;     // bevel shadow
constexpr uint32_t kGold = 0xFFE0C060;
constexpr uint32_t kText = 0xFFF0F0F0;
constexpr uint32_t kTextDim = 0xFF8890A0;
constexpr uint32_t kButton = 0xFF3C5A8C;
constexpr uint32_t kButtonLit = 0xFF5C8AD0;
constexpr uint32_t kRed = 0xFFD03838, kBlue = 0xFF3870E0, kGreen = 0xFF40C050, kYellow = 0xFFE0D040,
                   kPurple = 0xFFA050D0, kCyan = 0xFF40C8D8, kOrange = 0xFFE08830,
                   kPink = 0xFFE070B0, kBrown = 0xFF906038, kGrey = 0xFFA0A0A8, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;
uint32_t Mix(uint32_t a, uint32_t b, int num, int den); // a + (b - a) num / den, per channel
uint32_t Darker(uint32_t c, int percent);               // the colour at percent of its light
} // namespace art

// The interface pictures the demo writes under "Texture", painted from the client's own
// sprite table: the atlases, the logo, the login background, the class pictures and the six
// loading pictures. False for a name not painted here.
bool DemoInterfaceArt(const std::string& name, ArtCanvas* out);
// Their names, as the files are named.
extern const char* const kDemoInterfaceArtNames[];
extern const size_t kDemoInterfaceArtCount;
// Whether a sprite of the table, by its name, has a picture of its own in the atlases.
bool DemoInterfaceSpritePainted(const char* name);
