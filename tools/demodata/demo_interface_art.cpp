// The demo's interface atlases, painted from the client's own sprite table: every rectangle of
// the table gets a picture of what it stands for, placed where the client cuts it, with its
// buttons and fields where the screens test their hit boxes. All the art is our own.
#include "tools/demodata/demo_art.h"

#include "ui/interface_sprites.h"
#include "world/actor_sprite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace art;

namespace {

using Dir = ArtCanvas::Dir;

// A painter draws one sprite into its rectangle (x, y, w, h) of the atlas; index is the
// array index of the sprite, -1 for a single one.
using SpritePaint = void (*)(ArtCanvas& c, int x, int y, int w, int h, int index);
// One row of kPainters, joining a sprite's name in the client's table to the function that paints
// it. PainterFind compares names exactly, so the spelling must match the table's; several names
// may share one painter.
struct SpritePainter {
    const char* name;
    SpritePaint paint;
};

// Indexed by class number, in step with kClassColors: entry 3 is WARRIOR and its colour is red.
// ChoiceLabel and AllClass read both arrays with the same index, so a change of order must be made
// in both.
const char* const kClassNames[7] = {"NOVICE",   "ATELIER", "HUNTER", "WARRIOR",
                                    "MAGICIAN", "PRIEST",  "WORKER"};
// The class colours serve as label faces in ChoiceLabel and as robes in AllClass.
const uint32_t kClassColors[7] = {kGrey, kOrange, kGreen, kRed, kPurple, kCyan, kBrown};

// ---- Login dialog atlas ---------------------------------------------------------------------

void LoginPanel(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The size of the rectangle only shapes the frame and the gold rule. The fields and buttons
    // lie at fixed offsets from the corner, so a new width or height in the table does not move
    // them.
    c.Panel(x, y, w, h, "LOGIN", 16);
    c.Text(x + 60, y + 32, "WELCOME TO ORVANE", kTextDim);
    // The account and password fields and the remember box, where the dialog tests them.
    c.Text(x + 26, y + 65, "KEEP", kTextDim);
    // Painted empty: the tick is a sprite of its own, from KeepMark.
    c.Inset(x + 55, y + 62, 14, 13, 0xFF202838);
    c.Text(x + 86, y + 65, "ID", kText);
    c.Inset(x + 107, y + 58, 120, 21);
    c.Text(x + 54, y + 97, "PASSWORD", kText);
    c.Inset(x + 107, y + 90, 120, 21);
    c.Rect(x + 12, y + 126, w - 24, 1, kGold);
    // The faces cover columns 37 to 81, 116 to 170 and 172 to 219, so LOGIN and QUIT stay apart by
    // a single column. Widening LOGIN by even two pixels would put it under QUIT.
    c.Button(x + 37, y + 138, 45, 21, "WEB");
    c.Button(x + 116, y + 138, 55, 21, "LOGIN", false, 0xFF3C7A5C);
    c.Button(x + 172, y + 138, 48, 21, "QUIT", false, 0xFF8C3C3C);
}

void KeepMark(ArtCanvas& c, int x, int y, int, int, int) {
    // Two strokes that share the point (x + 3, y + 5) make the tick. The size of the rectangle is
    // ignored, which lets LeaderMark reuse this painter for its own cell.
    c.Line(x + 1, y + 3, x + 3, y + 5, kGold, 2);
    c.Line(x + 3, y + 5, x + 7, y + 1, kGold, 2);
}

void MessageBox(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    // The text field ends at row 121 and the rule follows at 124. No buttons are painted here,
    // because they are separate sprites drawn by ButtonOk and ButtonCancel.
    c.Inset(x + 14, y + 26, w - 28, 96, 0xFF121A2A);
    c.Rect(x + 14, y + 124, w - 28, 1, kGold);
}

void ButtonOk(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Fills whatever rectangle it gets, so the lobby's and the game's OK buttons share it though
    // each has its own row in the table.
    c.Button(x, y, w, h, "OK");
}
void ButtonCancel(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Button(x, y, w, h, "CANCEL");
}

void LoginPlate(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bevel(x, y, w, h, 0xFF30406A);
    c.Frame(x + 3, y + 3, w - 6, h - 6, kGold);
    c.TextCentred(x, y, w, h, "SERVERS", kGold, 2);
}

void LoginButtons(ArtCanvas& c, int x, int y, int, int h, int) {
    // One sprite holds both buttons: OK on columns 0 to 48, a clear column at 49, BACK on 50 to
    // 97. The width passed in is ignored, so the table's rectangle has to be 98 pixels wide to
    // hold them.
    c.Button(x, y, 49, h, "OK", false, 0xFF3C7A5C);
    c.Button(x + 50, y, 48, h, "BACK");
}

void ServerMark(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The dark triangle goes first and the smaller gold one on top of it, which leaves a dark rim.
    // In the other order the gold would be hidden.
    c.Triangle(x, y, w, h, ArtCanvas::RIGHT, Darker(kGold, 40));
    c.Triangle(x + 1, y + 2, w - 3, h - 4, ArtCanvas::RIGHT, kGold);
}

void Groove(ArtCanvas& c, int x, int y, int w, int h, int) {
    // It has no marks along its length, so the same painter does for scroll tracks of different
    // heights.
    c.Inset(x, y, w, h, 0xFF0A101C);
}
void Knob(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bevel(x, y, w, h, kButtonLit);
}
void ArrowUp(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::UP);
}
void ArrowDown(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::DOWN);
}
void ArrowUpPush(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::UP, true);
}
void ArrowDownPush(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::DOWN, true);
}
void ArrowLeft(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::LEFT);
}
void ArrowRight(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::RIGHT);
}
void ArrowLeftPush(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Besides the spin button this serves pSprHeadLeft. CharPanelCreate already paints the plain
    // head arrows into its panel, so only the pushed look needs a sprite.
    c.ArrowButton(x, y, w, h, ArtCanvas::LEFT, true);
}
void ArrowRightPush(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::RIGHT, true);
}
void ArrowDownPressed(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.ArrowButton(x, y, w, h, ArtCanvas::DOWN, true);
}

// The character selection: three slot cards, the stats of the chosen one, start and back.
void CharPanelSelect(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, "CHARACTERS", 16);
    // The cards are 95 wide at a pitch of 109, so they start at columns 54, 163 and 272 with 14
    // pixels between them. The frame round the chosen card is not painted here; it is the sprite
    // from CharSlot.
    for (int s = 0; s < 3; ++s) {
        const int cx = x + 54 + 109 * s;
        c.Inset(cx, y + 52, 95, 105, 0xFF182238);
        c.Gradient(cx + 2, y + 54, 91, 60, 0xFF203050, 0xFF182238);
        c.Disc(cx + 47, y + 138, 14, 0xFF223352); // the stand the figure is shown on
        char label[8];
        // "SLOT 3" needs seven bytes with its terminator. The buffer of eight has room for a
        // two-digit number, and snprintf would cut anything longer.
        snprintf(label, sizeof label, "SLOT %d", s + 1);
        c.TextCentred(cx, y + 56, 95, 12, label, kTextDim);
    }
    // The chosen character's card: name and class, then level and three values on the left
    // and the four stats on the right.
    c.Inset(x + 54, y + 170, 314, 94, 0xFF121A2A);
    c.Inset(x + 54, y + 262, 242, 28, 0xFF121A2A);
    // The upper field ends at row 263 and the lower begins at 262. This strip, on rows 261 to 263,
    // wipes out the borders between them, so it must follow both insets. It starts one column in
    // and ends one column short, which keeps the lower field's side borders.
    c.Rect(x + 55, y + 261, 240, 3, 0xFF121A2A); // one field across the two
    c.Text(x + 62, y + 180, "NAME", kGold);
    c.Text(x + 232, y + 180, "CLASS", kGold);
    const char* left[4] = {"LV", "HP", "MP", "ST"};
    const char* right[4] = {"STR", "DEX", "INT", "CON"};
    // The rows fall at 204, 228, 252 and 276. The last one lies below the upper field, which is
    // why the card is extended downwards; the extension stops at column 295, clear of START at
    // 301.
    for (int k = 0; k < 4; ++k) {
        c.Text(x + 70, y + 204 + 24 * k, left[k], kTextDim);
        c.Text(x + 196, y + 204 + 24 * k, right[k], kTextDim);
    }
    c.Button(x + 301, y + 270, 49, 21, "START", false, 0xFF3C7A5C);
    c.Button(x + 351, y + 270, 48, 21, "BACK");
}

// The creation screen: body type, class options, head, head colour, sex, the four stats with
// their arrows, the points left, the name, create and cancel.
void CharPanelCreate(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, "NEW CHARACTER", 16);
    c.Text(x + 24, y + 40, "BODY", kGold);
    // The arrows beside the choices are part of the panel's picture in their plain state. A pushed
    // one is drawn by a separate sprite, so the two must agree in shape and direction.
    c.ArrowButton(x + 104, y + 62, 7, 11, ArtCanvas::LEFT);
    c.Inset(x + 123, y + 61, 40, 15);
    c.ArrowButton(x + 175, y + 63, 7, 11, ArtCanvas::RIGHT);
    // The six places the class labels are drawn on.
    const int spots[6][2] = {{114, 91}, {32, 129}, {32, 193}, {114, 229}, {195, 193}, {195, 129}};
    // Each place starts one pixel up and left of the label's spot and is 61 x 15, which leaves a
    // border of one pixel round a label of 59 x 13.
    for (const auto& s : spots)
        c.Inset(x + s[0] - 1, y + s[1] - 1, 61, 15, 0xFF182238);
    c.Text(x + 24, y + 110, "CLASS", kGold);
    c.Text(x + 120, y + 128, "HEAD", kTextDim);
    c.ArrowButton(x + 109, y + 139, 7, 11, ArtCanvas::LEFT);
    c.ArrowButton(x + 168, y + 139, 7, 11, ArtCanvas::RIGHT);
    c.Bevel(x + 137, y + 117, 11, 7, 0xFFC08040);
    c.Inset(x + 106, y + 171, 14, 23, 0xFF182238);
    c.Inset(x + 162, y + 171, 14, 23, 0xFF182238);
    // The two narrow places beside the letters are left empty, since the figures are sprites of
    // their own from SexMale and SexFemale.
    c.Text(x + 80, y + 179, "M", kBlue);
    c.Text(x + 182, y + 179, "F", kPink);
    const char* stats[4] = {"STR", "DEX", "INT", "CON"};
    // Rows come every 33 pixels, at 76, 109, 142 and 175. In each, the value field covers columns
    // 330 to 383, between the left arrow ending at 320 and the right one starting at 392.
    for (int k = 0; k < 4; ++k) {
        const int ry = y + 76 + 33 * k;
        c.Text(x + 262, ry + 2, stats[k], kText);
        c.ArrowButton(x + 314, ry, 7, 11, ArtCanvas::LEFT);
        c.Inset(x + 330, ry - 2, 54, 15);
        c.ArrowButton(x + 392, ry, 7, 11, ArtCanvas::RIGHT);
    }
    c.Text(x + 262, y + 220, "POINTS", kGold);
    c.Inset(x + 348, y + 216, 36, 15);
    c.Text(x + 88, y + 261, "NAME", kText);
    c.Inset(x + 132, y + 255, 150, 18);
    c.Button(x + 293, y + 257, 45, 15, "CREATE", false, 0xFF3C7A5C);
    c.Button(x + 341, y + 257, 44, 15, "CANCEL");
}

void ServerButton(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Button(x, y, w, h, "DELETE", false, 0xFF8C3C3C);
}

void CharSlot(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Three nested frames, gold, white and gold, each one pixel further in and therefore two
    // pixels smaller both ways. Nothing is drawn inside them, so the middle keeps the empty canvas
    // and the card below shows through.
    for (int k = 0; k < 3; ++k)
        c.Frame(x + k, y + k, w - 2 * k, h - 2 * k, k == 1 ? kWhite : kGold);
}

// A little figure: round head, body, and a skirt for the female mark.
void Figure(ArtCanvas& c, int x, int y, int w, int h, uint32_t color, bool skirt) {
    // Only the centre column follows the width. The head, body and legs sit at fixed rows, so a
    // taller rectangle adds space below the feet and does not enlarge the figure.
    c.Bevel(x, y, w, h, Darker(color, 40), false);
    const int cx = x + w / 2;
    c.Disc(cx, y + 6, 3, color);
    c.Rect(cx - 3, y + 10, 7, 8, color);
    // The skirt covers rows 15 to 22 and so overlaps both the body, which ends at 17, and the
    // legs, which start at 18. All share one colour, so the parts merge without a gap.
    if (skirt) c.Triangle(cx - 6, y + 15, 13, 8, ArtCanvas::UP, color);
    c.Rect(cx - 3, y + 18, 2, 6, color);
    c.Rect(cx + 2, y + 18, 2, 6, color);
}
void SexMale(ArtCanvas& c, int x, int y, int w, int h, int) {
    Figure(c, x, y, w, h, kBlue, false);
}
void SexFemale(ArtCanvas& c, int x, int y, int w, int h, int) {
    Figure(c, x, y, w, h, kPink, true);
}

void BodyType(ArtCanvas& c, int x, int y, int w, int h, int index) {
    // The index comes from the table's rows and must stay below kBodyTypeLabels. If that constant
    // grows, add a word here too: the further entries would otherwise be null pointers.
    const char* names[kBodyTypeLabels] = {"SMALL", "SLIM", "MEDIUM", "TALL", "LARGE"};
    c.Bevel(x, y, w, h, 0xFF30406A);
    c.TextCentred(x, y, w, h, names[index], kText);
}

void ChoiceLabel(ArtCanvas& c, int x, int y, int w, int h, int index, int look) {
    if (index == 0) return; // the empty corner pixel
    // Look 0 is the class colour darkened, look 1 the full colour with a gold frame, and any other
    // look a grey face with dim text and no raised edge. ChoiceA, ChoiceB and ChoiceC differ only
    // in the look they pass.
    const uint32_t face = look == 0   ? Darker(kClassColors[index], 60)
                          : look == 1 ? kClassColors[index]
                                      : 0xFF383C44;
    c.Bevel(x, y, w, h, face, look != 2);
    if (look == 1) c.Frame(x, y, w, h, kGold);
    c.TextCentred(x, y, w, h, kClassNames[index], look == 2 ? kTextDim : kText);
}
void ChoiceA(ArtCanvas& c, int x, int y, int w, int h, int index) {
    ChoiceLabel(c, x, y, w, h, index, 0);
}
void ChoiceB(ArtCanvas& c, int x, int y, int w, int h, int index) {
    ChoiceLabel(c, x, y, w, h, index, 1);
}
void ChoiceC(ArtCanvas& c, int x, int y, int w, int h, int index) {
    ChoiceLabel(c, x, y, w, h, index, 2);
}

// ---- Interface atlas: the heads-up display and the chat panel --------------------------------

// The bottom right of the screen: level and class, the four gauges, the eight window buttons.
// Its top rows stay clear: the display answers the mouse only from 24 pixels down.
void HudBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The bevel covers the rows from 20 to the bottom edge. The rows above it are not touched and
    // stay as empty as AtlasCanvas made them.
    c.Bevel(x, y + 20, w, h - 20, kPanel);
    c.Rect(x + 3, y + 23, w - 6, 1, kGold);
    c.Inset(x + 20, y + 24, 110, 14, 0xFF121A2A);
    const char* names[4] = {"HP", "MP", "ST", "EX"};
    const int rows[4] = {54, 74, 92, 110};
    const int heights[4] = {10, 8, 8, 8};
    // The label is set by the middle of its gauge: for HP that is 54 + 10 / 2 - 3 = 56. The trough
    // begins one row above the gauge and is two rows taller, so a border shows above and below the
    // bar. rows and heights must be changed together.
    for (int k = 0; k < 4; ++k) {
        c.Text(x + 30, y + rows[k] + heights[k] / 2 - 3, names[k], kGold);
        c.Inset(x + 49, y + rows[k] - 1, 85, heights[k] + 2, 0xFF080C14);
    }
    const char* labels[8] = {"STATE", "EQ", "ITEM", "SKILL", "PARTY", "GUILD", "HELP", "OPT"};
    // Two rows of four: k = 5, GUILD, falls in column 1 of the second row, at 148 + 33 = 181 and
    // 87. Six of these buttons have a lit twin painted through HudLit, with the same word; GUILD
    // and HELP have none.
    for (int k = 0; k < 8; ++k)
        c.Button(x + 148 + 33 * (k % 4), y + (k < 4 ? 43 : 87), 30, 24, labels[k]);
    c.Ring(x + 298, y + 76, 12, 3, kGold); // an emblem in the spare corner
    c.Disc(x + 298, y + 76, 5, kButtonLit);
}

// The lit faces of the buttons drawn over the display while their window is open.
void HudLit(ArtCanvas& c, int x, int y, int w, int h, const char* label) {
    // The lit face covers the whole button beneath it, label included, so the word has to be
    // painted again and must match the one in HudBack.
    c.Button(x, y, w, h, label, true, kButtonLit);
    c.Frame(x, y, w, h, kGold);
}
void HudState(ArtCanvas& c, int x, int y, int w, int h, int) {
    HudLit(c, x, y, w, h, "STATE");
}
void HudEQ(ArtCanvas& c, int x, int y, int w, int h, int) {
    HudLit(c, x, y, w, h, "EQ");
}
void HudItem(ArtCanvas& c, int x, int y, int w, int h, int) {
    HudLit(c, x, y, w, h, "ITEM");
}
void HudSkill(ArtCanvas& c, int x, int y, int w, int h, int) {
    HudLit(c, x, y, w, h, "SKILL");
}
void HudParty(ArtCanvas& c, int x, int y, int w, int h, int) {
    HudLit(c, x, y, w, h, "PARTY");
}
void HudOption(ArtCanvas& c, int x, int y, int w, int h, int) {
    HudLit(c, x, y, w, h, "OPT");
}

void GaugeHP(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The four gauge painters differ only in colour. The dark troughs they lie in belong to
    // HudBack.
    c.Bar(x, y, w, h, kRed);
}
void GaugeMP(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bar(x, y, w, h, kBlue);
}
void GaugeST(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bar(x, y, w, h, kYellow);
}
void GaugeExp(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bar(x, y, w, h, kPurple);
}

// The top byte is the alpha, 0xC0 of 0xFF, so the world shows faintly through the chat. ChatBack,
// ChatLine and ChatTop share this value; a different one in any of them would show as a step where
// the pieces meet.
constexpr uint32_t kChatFill = 0xC0101828;

// The chat panel: its top rows stay clear for the strips that grow it upward; the body holds
// the lines and the input line at the bottom.
void ChatBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Edges are drawn at the left, right and bottom only. There is no top edge, because the panel
    // goes on upwards there and ChatTop closes it.
    const int top = 30;
    c.Rect(x, y + top, w, h - top, kChatFill);
    c.Rect(x, y + top, 2, h - top, kLight);
    c.Rect(x + w - 2, y + top, 2, h - top, kShade);
    c.Rect(x, y + h - 2, w, 2, kShade);
    c.Rect(x + 9, y + 106, 450, 1, kGold);
    c.Text(x + 12, y + 112, "CHAT", kGold);
    c.Inset(x + 78, y + 108, 380, 16, 0xE0080C14);
}
void ChatLine(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The strip has side edges but neither a top nor a bottom line, so that strips can be stacked
    // without seams. The sides are two pixels wide, as in ChatBack, and run on from it.
    c.Rect(x, y, w, h, kChatFill);
    c.Rect(x, y, 2, h, kLight);
    c.Rect(x + w - 2, y, 2, h, kShade);
}
void ChatTop(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Rect(x, y, w, h, kChatFill);
    c.Rect(x, y, w, 2, kLight);
    c.Rect(x, y + 3, w, 1, kGold);
}
void ChatMore(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Button(x, y, w, h, nullptr);
    // A plus sign: the strokes cross at (x + 4, y + 4), the middle of a button of 9 x 9. ChatLess
    // paints the same level stroke without the upright one.
    c.Rect(x + 2, y + 4, 5, 1, kText);
    c.Rect(x + 4, y + 2, 1, 5, kText);
}
void ChatLess(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Button(x, y, w, h, nullptr);
    c.Rect(x + 2, y + 4, 5, 1, kText);
}

// ---- Interface atlas: window backgrounds ----------------------------------------------------

void ShortCutBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bevel(x, y, w, h, kPanel);
    // Cells are 32 wide at a pitch of 34, and the digit stands below its cell, which ends at row
    // 29. The digit is made by adding k to '1', so this works up to nine cells; a tenth would show
    // a colon.
    for (int k = 0; k < 9; ++k) {
        c.Inset(x + 2 + 34 * k, y + 2, 32, 28, 0xFF101828);
        char n[2] = {static_cast<char>('1' + k), 0};
        c.Text(x + 15 + 34 * k, y + 31, n, kGold);
    }
}

void MessageBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Inset(x + 16, y + 16, w - 32, 104, 0xFF121A2A);
    c.Rect(x + 16, y + 124, w - 32, 1, kGold);
}

void StateBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Text(x + 16, y + 20, "LV", kGold);
    c.Inset(x + 54, y + 17, 36, 13);
    c.Text(x + 110, y + 20, "NAME", kGold);
    c.Inset(x + 146, y + 17, 100, 13);
    // The order is STR, INT, DEX, CON, whereas the two character panels use STR, DEX, INT, CON.
    // The lists are not interchangeable.
    const char* stats[4] = {"STR", "INT", "DEX", "CON"};
    for (int k = 0; k < 4; ++k) {
        c.Text(x + 16, y + 41 + 20 * k, stats[k], kText);
        c.Inset(x + 44, y + 38 + 20 * k, 56, 13);
    }
    const char* attrs[4] = {"ATK", "DEF", "HIT", "AVD"};
    for (int k = 0; k < 4; ++k) {
        c.Text(x + 130, y + 41 + 20 * k, attrs[k], kTextDim);
        c.Inset(x + 160, y + 38 + 20 * k, 84, 13);
    }
    c.Inset(x + 15, y + 136, 79, 21);
    c.Text(x + 20, y + 125, "TITLE", kTextDim);
    c.Text(x + 150, y + 141, "POINTS", kGold);
    c.Inset(x + 210, y + 138, 34, 13);
}

// The list windows (skills, shops, bank, personal shops): eight rows, a groove for the scroll
// bar, and a footer for the money plate and the buttons.
void ListBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Rect(x + 3, y + 3, w - 6, 12, kPanelDark);
    c.Rect(x + 3, y + 15, w - 6, 1, kGold);
    // Rows are 30 high at a pitch of 32, so the last one covers rows 241 to 270. The scroll groove
    // beside them runs from 17 to 272 and spans all eight.
    for (int k = 0; k < 8; ++k) {
        c.Inset(x + 17, y + 17 + 32 * k, 209, 30, 0xFF141C2E);
        c.Inset(x + 18, y + 18 + 32 * k, 34, 28, 0xFF0C1220); // the icon's place
    }
    c.Inset(x + 229, y + 17, 9, 256, 0xFF0A101C);
    c.Rect(x + 8, y + 278, w - 16, 1, kGold);
}

void PlayerInfoBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Inset(x + 16, y + 18, 96, 110, 0xFF182238); // the portrait
    c.Text(x + 120, y + 26, "HP", kGold);
    c.Inset(x + 147, y + 23, 85, 12, 0xFF080C14);
    const char* rows[5] = {"GUILD", "ALLY", "CLASS", "RACE", "LEVEL"};
    // The rows lie at 38, 56, 74, 92 and 110, with each word three pixels below the top of its
    // field. The last field ends at row 122, above the buttons at 133.
    for (int k = 0; k < 5; ++k) {
        c.Text(x + 116, y + 41 + 18 * k, rows[k], kTextDim);
        c.Inset(x + 150, y + 38 + 18 * k, 94, 13);
    }
    c.Inset(x + 18, y + 135, 94, 17);
    c.Button(x + 117, y + 133, 41, 21, "FRIEND");
    c.Button(x + 159, y + 133, 41, 21, "PARTY");
    // GUILD starts one row higher than its neighbours and is one row taller, so all three buttons
    // end on the same row: 133 + 21 = 132 + 22 = 154.
    c.Button(x + 201, y + 132, 41, 22, "GUILD");
}

// The inventory: three tab faces, the grid of fifteen cells, the scroll groove, the money.
void ItemBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    const char* tabs[3] = {"GEAR", "USE", "ETC"};
    // The tabs are as wide as their pitch, 75, so they touch and fill columns 16 to 240. These are
    // the plain faces; the lit ones are the separate sprites from ItemTab, with the same words.
    for (int k = 0; k < 3; ++k)
        c.Button(x + 16 + 75 * k, y + 16, 75, 22, tabs[k], false, 0xFF2C3E60);
    // Cells start every 42 columns and 34 rows, so the last one lies at (189, 106) and ends at
    // column 220, short of the scroll groove at 229.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 5; ++col)
            c.Inset(x + 21 + 42 * col, y + 38 + 34 * r, 32, 28, 0xFF101828);
    c.Inset(x + 229, y + 39, 9, 102, 0xFF0A101C);
    c.Disc(x + 28, y + 148, 6, kGold);
    c.Disc(x + 28, y + 148, 3, Darker(kGold, 60));
    c.Inset(x + 40, y + 140, 120, 16);
}

// The ten equipment slots around a figure.
void EQBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    // Two columns, at 77 and 149, and five rows from 14 to 126 in steps of 28. A slot is 29 high,
    // so neighbours share one border row. The entries are not in order of position, which makes no
    // difference to the picture.
    const int slots[10][2] = {{77, 14},  {149, 14}, {77, 42},  {149, 42}, {149, 126},
                              {77, 126}, {77, 98},  {149, 98}, {77, 70},  {149, 70}};
    for (const auto& s : slots)
        c.Inset(x + s[0], y + s[1], 33, 29, 0xFF101828);
    const uint32_t body = 0xFF2E4068;
    // The figure keeps to columns 121 to 137, between the left slots ending at 109 and the right
    // ones starting at 149, so nothing of it is hidden by an item.
    c.Disc(x + 129, y + 30, 8, body);
    c.Rect(x + 121, y + 40, 17, 44, body);
    c.Rect(x + 121, y + 84, 6, 44, body);
    c.Rect(x + 132, y + 84, 6, 44, body);
    c.Text(x + 200, y + 62, "AMMO", kTextDim);
}

// The trade: the partner's offer above, the own offer below, each with its money.
void TradeBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    // Draws one offer with everything placed from the first row of cells: the label 14 rows above
    // it, the money field 104 below. For top = 33 that gives a label at 19, cells at 33, 67 and
    // 101, and money at 137.
    auto grid = [&](int top, const char* label) {
        c.Text(x + 30, y + top - 14, label, kGold);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 5; ++col)
                c.Inset(x + 28 + 42 * col, y + top + 34 * r, 34, 29, 0xFF101828);
        c.Inset(x + 130, y + top + 104, 100, 15);
        c.Text(x + 96, y + top + 108, "GOLD", kTextDim);
    };
    grid(33, "THEIR OFFER");
    grid(190, "YOUR OFFER");
    // The rule falls between the upper money field, which ends at row 151, and the lower label,
    // which starts at 176.
    c.Rect(x + 8, y + 170, w - 16, 1, kGold);
}

// The store's question with its three answers painted in.
void StoreBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Inset(x + 16, y + 16, w - 32, 104, 0xFF121A2A);
    // SELL is three rows taller than the other two and starts three rows higher, so all three end
    // on one line: 138 + 15 = 135 + 18 = 153.
    c.Button(x + 102, y + 138, 45, 15, "BUY");
    c.Button(x + 150, y + 135, 41, 18, "SELL");
    c.Button(x + 194, y + 138, 44, 15, "BYE");
}

void PartyInfoBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Inset(x + 14, y + 16, 16, 142, 0xFF101828); // the tabs' column
    c.Inset(x + 33, y + 14, 150, 15);
    // A row is 18 high at a pitch of 17, so each shares its border line with the next and the list
    // has no double lines. The seventh row starts at 137 and ends at 154.
    for (int k = 0; k < 7; ++k)
        c.Inset(x + 33, y + 35 + 17 * k, 155, 18, 0xFF141C2E);
    c.Inset(x + 190, y + 34, 9, 123, 0xFF0A101C);
}

// The amount question: the field, OK and cancel, and the close box, all part of the picture.
void AmountBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Inset(x + 17, y + 26, 118, 15);
    c.Button(x + 40, y + 43, 49, 21, "OK");
    c.Button(x + 90, y + 43, 48, 21, "CANCEL");
    // The cross runs from (142, 5) to (146, 9), which leaves two pixels free on each side inside
    // the 9 x 9 box. Box and cross are placed by separate numbers and have to be moved together.
    c.Button(x + 140, y + 3, 9, 9, nullptr, false, 0xFF8C3C3C);
    c.Line(x + 142, y + 5, x + 146, y + 9, kText);
    c.Line(x + 146, y + 5, x + 142, y + 9, kText);
}

// The game options: revive, leave the world and quit, and the close box.
void OptionBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Button(x + 42, y + 17, 67, 12, "REVIVE");
    c.Button(x + 42, y + 34, 67, 12, "LEAVE");
    c.Button(x + 42, y + 51, 67, 12, "QUIT", false, 0xFF8C3C3C);
    c.Button(x + 140, y + 4, 9, 9, nullptr, false, 0xFF8C3C3C);
    c.Line(x + 142, y + 6, x + 146, y + 10, kText);
    c.Line(x + 146, y + 6, x + 142, y + 10, kText);
}

// The guild: its name and master, fifteen member rows, the groove, six buttons.
void GuildBack(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Panel(x, y, w, h, nullptr, 0);
    c.Text(x + 16, y + 22, "GUILD", kGold);
    c.Inset(x + 58, y + 19, 130, 13);
    c.Text(x + 16, y + 42, "HEAD", kGold);
    c.Inset(x + 58, y + 39, 130, 13);
    // The fifteenth row starts at 58 + 17 * 14 = 296 and ends at 313, the same last row as the
    // groove of 256 that starts at 58. A change in the number of rows needs a new groove length.
    for (int k = 0; k < 15; ++k)
        c.Inset(x + 20, y + 58 + 17 * k, 155, 18, 0xFF141C2E);
    c.Inset(x + 183, y + 58, 9, 256, 0xFF0A101C);
    // labels and rows are read with the same index. KICK, RANK and BREAK also have greyed twins,
    // BtnGuild1 to BtnGuild3, whose words must stay the same as these.
    const char* labels[6] = {"KICK", "NOTICE", "ALLY", "LEAVE", "RANK", "BREAK"};
    const int rows[6] = {62, 87, 112, 237, 262, 287};
    for (int k = 0; k < 6; ++k)
        c.Button(x + 199, y + rows[k], 41, 21, labels[k]);
}

// ---- Interface atlas: buttons, scroll parts, plates and marks --------------------------------

void Close(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Button(x, y, w, h, nullptr, false, 0xFF8C3C3C);
    // The strokes keep four pixels from every side: in a box 17 wide they run from column 4 to
    // column 12. The cross therefore follows the size of the rectangle.
    c.Line(x + 4, y + 4, x + w - 5, y + h - 5, kText, 2);
    c.Line(x + w - 5, y + 4, x + 4, y + h - 5, kText, 2);
}

void Labelled(ArtCanvas& c, int x, int y, int w, int h, const char* label, uint32_t face) {
    c.Button(x, y, w, h, label, false, face);
}
// kPainters holds plain function pointers of type SpritePaint, which have no room for a label or a
// colour. Each use of this macro therefore makes a whole function with the right signature and its
// own word and face.
#define BUTTON(fn, label, face)                                                                    \
    void fn(ArtCanvas& c, int x, int y, int w, int h, int) {                                       \
        Labelled(c, x, y, w, h, label, face);                                                      \
    }
BUTTON(BtnConfirm, "ACCEPT", 0xFF3C7A5C)
BUTTON(BtnComposite, "MIX", 0xFF6A4C8C)
BUTTON(PartyBtn1, "MAKE", kButton)
BUTTON(PartyBtn2, "KICK", kButton)
BUTTON(PartyBtn3, "LEAVE", kButton)
BUTTON(PartyBtn4, "ALLOW", kButton)
BUTTON(PartyBtn5, "ADD", kButton)
BUTTON(PartyBtn6, "REMOVE", kButton)
// The guild master's buttons as an ordinary member sees them: greyed.
BUTTON(BtnGuild1, "KICK", 0xFF3A3C42)
BUTTON(BtnGuild2, "RANK", 0xFF3A3C42)
BUTTON(BtnGuild3, "BREAK", 0xFF3A3C42)
#undef BUTTON

// A small plate with a word on it.
void Plate(ArtCanvas& c, int x, int y, int w, int h, const char* word, uint32_t face = 0xFF30406A) {
    c.Bevel(x, y, w, h, face);
    c.TextCentred(x, y, w, h, word, kGold);
}
// The same device as BUTTON for plates; they all take the default face of Plate, so only the word
// is given.
#define PLATE(fn, word)                                                                            \
    void fn(ArtCanvas& c, int x, int y, int w, int h, int) {                                       \
        Plate(c, x, y, w, h, word);                                                                \
    }
PLATE(SkillPlate, "SKILL")
PLATE(EQCount, "AMMO")
PLATE(ShopHead1, "BUY")
PLATE(ShopHead2, "SELL")
PLATE(ShopFoot1, "COST")
PLATE(ShopFoot2, "GAIN")
PLATE(ShopTotal, "TOTAL")
PLATE(PartyHead1, "FRIEND")
PLATE(PartyHead2, "PARTY")
#undef PLATE

void MoneyPlate(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bevel(x, y, w, h, 0xFF30406A);
    c.Disc(x + 9, y + h / 2, 5, kGold);
    c.Disc(x + 9, y + h / 2, 2, Darker(kGold, 60));
    // Starting at 17 and w - 20 wide, the field ends three pixels short of the right edge at every
    // width. SkillPoints keeps the same margin with 44 and w - 47.
    c.Inset(x + 17, y + 3, w - 20, h - 6);
}
void SkillPoints(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bevel(x, y, w, h, 0xFF30406A);
    c.Text(x + 4, y + 6, "POINTS", kGold);
    c.Inset(x + 44, y + 3, w - 47, h - 6);
}
void ItemTab(ArtCanvas& c, int x, int y, int w, int h, int, const char* label) {
    // The word must match the one ItemBack paints on the plain tab that this sprite covers.
    c.Button(x, y, w, h, label, true, kButtonLit);
    c.Frame(x, y, w, h, kGold);
}
void ItemTab1(ArtCanvas& c, int x, int y, int w, int h, int i) {
    ItemTab(c, x, y, w, h, i, "GEAR");
}
void ItemTab2(ArtCanvas& c, int x, int y, int w, int h, int i) {
    ItemTab(c, x, y, w, h, i, "USE");
}
void ItemTab3(ArtCanvas& c, int x, int y, int w, int h, int i) {
    ItemTab(c, x, y, w, h, i, "ETC");
}
void ShopMoney(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Two fields one under the other, rows 4 to 16 and 21 to 33. They start at different columns,
    // 18 and 26, but their widths of w - 22 and w - 30 both leave four pixels at the right.
    c.Bevel(x, y, w, h, 0xFF30406A);
    c.Disc(x + 9, y + 10, 5, kGold);
    c.Inset(x + 18, y + 4, w - 22, 13);
    c.Text(x + 4, y + 24, "SUM", kTextDim);
    c.Inset(x + 26, y + 21, w - 30, 13);
}
void CompositeMark(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Two nested frames give a border two pixels thick, and the middle is left clear so that what
    // is marked stays visible. The disc comes before the white tick that lies on it.
    c.Frame(x, y, w, h, kGold);
    c.Frame(x + 1, y + 1, w - 2, h - 2, kGold);
    c.Disc(x + w - 7, y + 6, 4, kGreen);
    c.Line(x + w - 9, y + 6, x + w - 7, y + 8, kWhite);
    c.Line(x + w - 7, y + 8, x + w - 4, y + 4, kWhite);
}
void Highlight(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The fill is translucent, from alpha 0x90 down to 0x60. The size is taken from the rectangle,
    // so the marked answer and the marked row share this painter.
    c.Gradient(x, y, w, h, 0x90E0C060, 0x60806020);
    c.Frame(x, y, w, h, kGold);
}
void PartyTab(ArtCanvas& c, int x, int y, int w, int h, const char* word) {
    c.Bevel(x, y, w, h, kButtonLit);
    // The word is written downwards at 8 pixels a letter and centred by that length. "PARTY" takes
    // 40, so in a tab 70 high it starts at (70 - 40) / 2 + 1 = 16. The column is centred for a
    // letter 5 wide.
    c.TextDown(x + (w - 5) / 2, y + (h - 8 * static_cast<int>(strlen(word))) / 2 + 1, word, kText);
}
void PartyTab1(ArtCanvas& c, int x, int y, int w, int h, int) {
    PartyTab(c, x, y, w, h, "FRIEND");
}
void PartyTab2(ArtCanvas& c, int x, int y, int w, int h, int) {
    PartyTab(c, x, y, w, h, "PARTY");
}
// The party's two options, each with its box where the leader's check mark goes.
void PartyPlate(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bevel(x, y, w, h, 0xFF30406A);
    c.Text(x + 6, y + 4, "EXP", kTextDim);
    c.Inset(x + 10, y + 15, 14, 14);
    c.Text(x + 3, y + 34, "ITEM", kTextDim);
    c.Inset(x + 10, y + 45, 14, 14);
}
void LeaderMark(ArtCanvas& c, int x, int y, int w, int h, int i) {
    KeepMark(c, x, y, w, h, i);
}
void Online(ArtCanvas& c, int x, int y, int w, int, int) {
    // The width places the disc both across and down, and the height is ignored. Offline uses the
    // same centre and radii, so a member who comes or goes changes colour without the mark moving.
    c.Disc(x + w / 2, y + w / 2, 6, Darker(kGreen, 50));
    c.Disc(x + w / 2, y + w / 2, 4, kGreen);
}
void Offline(ArtCanvas& c, int x, int y, int w, int, int) {
    c.Disc(x + w / 2, y + w / 2, 6, 0xFF404048);
    c.Disc(x + w / 2, y + w / 2, 4, kGrey);
}
void OptionExtra(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Rect(x, y, w, h, kPanel);
    c.Button(x + 19, y - 1, 67, 12, "REVIVE", false, 0xFF3A3C42);
}

void LoadFrame(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The inset starts one pixel in on every side, so only a thin rim of the bevel stays visible
    // round the dark trough.
    c.Bevel(x, y, w, h, 0xFF30406A);
    c.Inset(x + 1, y + 1, w - 2, h - 2, 0xFF080C14);
}
void LoadBar(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Bar(x, y, w, h, kOrange);
    // A dark notch every 8 pixels, starting at the left edge. The notches skip the first and last
    // rows, which leaves the bar's upper and lower edges unbroken.
    for (int i = 0; i < w; i += 8)
        c.Rect(x + i, y + 1, 1, h - 2, Darker(kOrange, 80));
}

void MiniMapArrow(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The head always takes seven rows and the shaft gets the rest, so the rectangle must be
    // taller than seven. The shaft is one pixel narrower than the head on each side.
    c.Triangle(x, y, w, 7, ArtCanvas::UP, kWhite);
    c.Rect(x + 1, y + 7, w - 2, h - 7, kYellow);
}
void MiniMapMark(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Rect(x, y, w, h, kYellow);
    c.Frame(x, y, w, h, kBlack);
}
void PartyDot(ArtCanvas& c, int x, int y, int, int, int index) {
    const uint32_t colors[12] = {kRed,    kGreen, kBlue,  kYellow, kPurple, kCyan,
                                 kOrange, kPink,  kWhite, kBrown,  kGold,   kGrey};
    // A disc of radius 2 round (x + 2, y + 2) fills a dot of 5 x 5. The index picks the colour and
    // must be below 12; more dots in the table need more colours here.
    c.Disc(x + 2, y + 2, 2, colors[index]);
}
void HpFrame(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Rect(x, y, w, h, 0xFF101010);
    c.Frame(x, y, w, h, 0xFF707070);
}
void HpBar(ArtCanvas& c, int x, int y, int w, int h, uint32_t color) {
    c.Rect(x, y, w, h, color);
    c.Rect(x, y, w, 1, Mix(color, kWhite, 1, 2));
}
void HpBar1(ArtCanvas& c, int x, int y, int w, int h, int) {
    HpBar(c, x, y, w, h, kGreen);
}
void HpBar2(ArtCanvas& c, int x, int y, int w, int h, int) {
    HpBar(c, x, y, w, h, kBlue);
}
void HpBar3(ArtCanvas& c, int x, int y, int w, int h, int) {
    HpBar(c, x, y, w, h, kRed);
}
void HpBar4(ArtCanvas& c, int x, int y, int w, int h, int) {
    HpBar(c, x, y, w, h, kYellow);
}
// The mark over a player's open shop: a little awning with a coin.
void TargetMark(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Each step paints two red and two white columns; the comma makes both calls one statement, so
    // both belong to the loop. The width should be a multiple of four: at 16 the last white pair
    // is columns 14 and 15, while at 18 it would fall outside the rectangle.
    for (int i = 0; i < w; i += 4)
        c.Rect(x + i, y, 2, 6, kRed), c.Rect(x + i + 2, y, 2, 6, kWhite);
    c.Rect(x + 1, y + 6, w - 2, h - 7, kBrown);
    c.Disc(x + w / 2, y + 14, 4, kGold);
}

// ---- System input-method atlas ----------------------------------------------------------------

// The input box: a framed strip whose middle is stretched to the text's width.
void ImeLeft(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Rect(x, y, w, h, 0xFF203050);
    c.Rect(x, y, 1, h, kLight);
    c.Rect(x, y, w, 1, kLight);
    c.Rect(x, y + h - 1, w, 1, kShade);
}
void ImeMid(ArtCanvas& c, int x, int y, int w, int h, int) {
    // Every column of this piece is the same, so stretching it sideways changes nothing but its
    // length. The upright edges are therefore kept in ImeLeft and ImeRight.
    c.Rect(x, y, w, h, 0xFF203050);
    c.Rect(x, y, w, 1, kLight);
    c.Rect(x, y + h - 1, w, 1, kShade);
}
void ImeRight(ArtCanvas& c, int x, int y, int w, int h, int) {
    c.Rect(x, y, w, h, 0xFF203050);
    c.Rect(x + w - 1, y, 1, h, kShade);
    c.Rect(x, y, w, 1, kLight);
    c.Rect(x, y + h - 1, w, 1, kShade);
}

// ---- Extra-effects atlas ---------------------------------------------------------------------

// Sixteen status icons, one symbol each on a coloured badge.
void EffectIcon(ArtCanvas& c, int x, int y, int w, int h, int index) {
    // The index runs from 0 to 15 and picks both the colour and the symbol below, so the list and
    // the cases must stay in the same order. Index 15 has no case of its own and takes the
    // default.
    const uint32_t colors[16] = {kGreen,  kYellow, kCyan,   kOrange, kBlue, kRed,  kPink,  kPurple,
                                 kOrange, kCyan,   kYellow, kGreen,  kBlue, kGold, kGreen, kWhite};
    const uint32_t col = colors[index];
    // The badge is the symbol's colour darkened by 45. The moon and the leaf repeat this exact
    // value to look cut out, so a change here must be made in those two cases as well.
    c.Bevel(x, y, w, h, Darker(col, 45));
    const int cx = x + w / 2, cy = y + h / 2;
    switch (index) {
    case 0: // poison: a drop
        // The disc spans cy - 2 to cy + 8 and the triangle cy - 8 to cy - 1. They overlap by two
        // rows, which joins them into one drop.
        c.Disc(cx, cy + 3, 5, col);
        c.Triangle(cx - 4, cy - 8, 9, 8, ArtCanvas::UP, col);
        break;
    case 1: // stun: two stars
        c.Line(cx - 7, cy - 3, cx - 1, cy - 3, col), c.Line(cx - 4, cy - 6, cx - 4, cy, col);
        c.Line(cx + 1, cy + 3, cx + 7, cy + 3, col), c.Line(cx + 4, cy, cx + 4, cy + 6, col);
        break;
    case 2: // slow: a spiral
        c.Ring(cx, cy, 7, 2, col);
        c.Ring(cx, cy, 3, 2, col);
        break;
    case 3: // haste: arrows
        c.Triangle(cx - 7, cy - 6, 7, 12, ArtCanvas::RIGHT, col);
        c.Triangle(cx, cy - 6, 7, 12, ArtCanvas::RIGHT, col);
        break;
    case 4: // guard: a shield
        c.Rect(cx - 6, cy - 7, 13, 8, col);
        c.Triangle(cx - 6, cy + 1, 13, 7, ArtCanvas::DOWN, col);
        break;
    case 5: // power: a sword
        c.Line(cx, cy - 8, cx, cy + 4, col, 2);
        c.Rect(cx - 4, cy + 3, 9, 2, col);
        c.Rect(cx - 1, cy + 5, 3, 3, col);
        break;
    case 6: // regeneration: a cross
        c.Rect(cx - 2, cy - 7, 5, 15, col);
        c.Rect(cx - 7, cy - 2, 15, 5, col);
        break;
    case 7: // curse: an X
        c.Line(cx - 6, cy - 6, cx + 6, cy + 6, col, 3);
        c.Line(cx + 6, cy - 6, cx - 6, cy + 6, col, 3);
        break;
    case 8: // burning: a flame
        c.Disc(cx, cy + 3, 5, col);
        c.Triangle(cx - 5, cy - 8, 11, 10, ArtCanvas::UP, col);
        c.Disc(cx, cy + 3, 2, kYellow);
        break;
    case 9: // frozen: a flake
        c.Line(cx, cy - 8, cx, cy + 8, col, 2);
        c.Line(cx - 7, cy - 4, cx + 7, cy + 4, col, 2);
        c.Line(cx + 7, cy - 4, cx - 7, cy + 4, col, 2);
        break;
    case 10: // shock: a bolt
        c.Line(cx + 4, cy - 8, cx - 3, cy, col, 3);
        c.Line(cx - 3, cy, cx + 3, cy, col, 3);
        c.Line(cx + 3, cy, cx - 4, cy + 8, col, 3);
        break;
    case 11: // sight: an eye
        c.Disc(cx, cy, 7, col);
        c.Disc(cx, cy, 3, kBlack);
        break;
    case 12: // sleep: a moon
        c.Disc(cx, cy, 7, col);
        // A second disc in the badge's own colour bites the crescent out of the first, so it has
        // to be drawn after it.
        c.Disc(cx + 4, cy - 3, 6, Darker(col, 45));
        break;
    case 13: // blessing: a sun
        c.Disc(cx, cy, 4, col);
        for (int k = 0; k < 8; ++k) {
            // The slanting rays go 6 pixels each way, about 8.5 in length, and so look as long as
            // the straight ones of 8.
            const int dx[8] = {0, 6, 8, 6, 0, -6, -8, -6}, dy[8] = {-8, -6, 0, 6, 8, 6, 0, -6};
            c.Line(cx, cy, cx + dx[k], cy + dy[k], col);
        }
        break;
    case 14: // nature: a leaf
        c.Disc(cx - 1, cy, 6, col);
        c.Line(cx - 6, cy + 6, cx + 5, cy - 5, Darker(col, 45), 2);
        break;
    default: // hidden: a star
        // The upward triangle covers cy - 8 to cy + 2 and the downward one cy - 3 to cy + 7; their
        // shared rows in the middle make a six-pointed star.
        c.Triangle(cx - 8, cy - 8, 17, 11, ArtCanvas::UP, col);
        c.Triangle(cx - 8, cy - 3, 17, 11, ArtCanvas::DOWN, col);
        break;
    }
}

// The speech balloon and banner background: stretched to each use, so plain and even.
void Balloon(ArtCanvas& c, int x, int y, int w, int h, int) {
    // The two fills overlap in a cross, which leaves a 2 x 2 corner clear at each end and so
    // rounds the box. The four border lines stop short of the same corners.
    c.Rect(x + 2, y, w - 4, h, 0xE8F8F4E8);
    c.Rect(x, y + 2, w, h - 4, 0xE8F8F4E8);
    c.Rect(x + 2, y, w - 4, 1, 0xFF403020);
    c.Rect(x + 2, y + h - 1, w - 4, 1, 0xFF403020);
    c.Rect(x, y + 2, 1, h - 4, 0xFF403020);
    c.Rect(x + w - 1, y + 2, 1, h - 4, 0xFF403020);
}

// The shadow under every actor: a dark disc whose alpha falls smoothly to nothing at its
// rim, so the cell's edge texels are clear and the square quad shows only the disc.
void ActorShadowCell(ArtCanvas& c, const ExtEffectCell& cell) {
    // The radius stops 1.5 pixels short of the cell's side. In a cell 32 wide it is 14.5, and the
    // first texel's centre lies 15.5 from the middle, outside the disc. The radius comes from the
    // width alone, so the cell is taken to be square.
    const float cx = cell.w / 2.0f, cy = cell.h / 2.0f, r = cell.w / 2.0f - 1.5f;
    for (int j = 0; j < cell.h; ++j)
        for (int i = 0; i < cell.w; ++i) {
            // The half added to i and j measures from the texel's centre, which keeps the disc
            // symmetrical. dx and dy are in units of the radius.
            const float dx = (i + 0.5f - cx) / r, dy = (j + 0.5f - cy) / r;
            const float t = 1.0f - (dx * dx + dy * dy);
            if (t <= 0.0f) continue;
            // t is 1 in the middle and 0 at the rim. The alpha is 170 in the middle, 128 where t
            // is 0.5 (170 * 0.5 * 1.5, rounded), and goes to 0 without a visible edge. The last
            // 0.5 rounds to the nearest whole value.
            const int alpha = static_cast<int>(170.0f * t * (2.0f - t) + 0.5f);
            c.Set(cell.x + i, cell.y + j, uint32_t(alpha) << 24 | 0x101018u);
        }
}

// The outline of a held actor: its quad is the figure's own enlarged half again each way
// from the feet, so the figure fills the lower two thirds of the cell's middle. A soft white
// ring around that place, clear inside, lets the figure show through; the vertex colour
// tints it pale blue.
void ActorOutlineCell(ArtCanvas& c, const ExtEffectCell& cell) {
    // The ellipse is centred two thirds down the cell. Its lowest point would be at 0.667 + 0.45 =
    // 1.117 of the height, below the cell, so the ring is open at the feet.
    const float cx = cell.w / 2.0f, cy = cell.h * 2.0f / 3.0f;
    const float rx = cell.w * 0.41f, ry = cell.h * 0.45f, band = 0.2f;
    for (int j = 0; j < cell.h; ++j)
        for (int i = 0; i < cell.w; ++i) {
            const float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
            // The distance from the ellipse in units of the band: 0 on the line itself, 1 at
            // either edge of the ring. At 1.1 radii to the side it is 0.1 / 0.2 = 0.5, which gives
            // an alpha of about 173.
            const float off = std::fabs(std::sqrt(dx * dx + dy * dy) - 1.0f) / band;
            // Skips the inside and outside of the ring, and also the top row and both side
            // columns, so that no hard edge shows at the border of the quad. The bottom row is not
            // skipped, because the ring runs off the cell there.
            if (off >= 1.0f || i == 0 || j == 0 || i == cell.w - 1) continue;
            const int alpha = static_cast<int>(230.0f * (1.0f - off * off) + 0.5f);
            c.Set(cell.x + i, cell.y + j, uint32_t(alpha) << 24 | 0xFFFFFFu);
        }
}

// The cells of the atlas that the world draws from without a sprite of the set: the ground
// markers of casts, the highlighted cell, and the actors' shadow and outline. All but the
// shadow are white so that their vertex colours tint them.
void ExtEffectWorldCells(ArtCanvas& c) {
    // A marker on an actor: a ring with four ticks, in the cell (1, 1) .. (64, 64).
    c.Ring(33, 33, 30, 3, 0xE0FFFFFF);
    c.Ring(33, 33, 22, 1, 0x90FFFFFF);
    // Each tick runs from 18 to 29 pixels off the centre, across the inner ring and up to the
    // outer one. For k = 1 it goes from (51, 33) to (62, 33).
    for (int k = 0; k < 4; ++k) {
        const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
        c.Line(33 + dx[k] * 18, 33 + dy[k] * 18, 33 + dx[k] * 29, 33 + dy[k] * 29, 0xFFFFFFFF, 3);
    }
    // The highlighted ground cell: a soft square, (34, 66) .. (65, 97).
    c.Rect(35, 67, 30, 30, 0x50FFFFFF);
    // The square covers 35 to 64 across and 67 to 96 down, which leaves one clear pixel all round
    // inside the cell. The two frames, the inner one fainter, soften its edge.
    c.Frame(35, 67, 30, 30, 0xE0FFFFFF);
    c.Frame(36, 68, 28, 28, 0xA0FFFFFF);
    // A marker on a ground area: a wide ring with runes, (1, 99) .. (128, 226).
    c.Ring(64, 162, 62, 4, 0xE0FFFFFF);
    c.Ring(64, 162, 48, 2, 0xA0FFFFFF);
    // The eight discs lie 55 pixels from the centre, midway between the rings at 48 and 62. The
    // slanting offsets of 39 are 55 times 0.707.
    for (int k = 0; k < 8; ++k) {
        const int dx[8] = {0, 39, 55, 39, 0, -39, -55, -39},
                  dy[8] = {-55, -39, 0, 39, 55, 39, 0, -39};
        c.Disc(64 + dx[k], 162 + dy[k], 3, 0xFFFFFFFF);
    }
    // These two cells take their place and size from the shared table and follow it when it
    // changes. The markers above are placed by fixed numbers and do not.
    ActorShadowCell(c, aExtEffectActorCells[EXT_CELL_SHADOW]);
    ActorOutlineCell(c, aExtEffectActorCells[EXT_CELL_OUTLINE]);
}

// ---- Cursor atlas ---------------------------------------------------------------------------

// Outlined shapes of the cursor cells; the atlas keeps one bit of alpha, so every pixel is
// either opaque or clear.
void CursorPointer(ArtCanvas& c, int x, int y) {
    // Row j is filled from column 0 to j * 2 / 3, so the arrow head widens to column 12 at row 19.
    // Its first and last column and its bottom row are black, which makes the outline.
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i <= j * 2 / 3 && i < 14; ++i)
            c.Set(x + i, y + j, (i == 0 || i == j * 2 / 3 || j == 19) ? kBlack : kWhite);
    // The same line twice, thick in black and then thin in white, gives an outlined stroke. The
    // other cursor shapes are built in the same way, so the black part must come first each time.
    c.Line(x + 6, y + 16, x + 10, y + 24, kBlack, 3);
    c.Line(x + 6, y + 16, x + 10, y + 24, kWhite, 1);
}
void CursorSword(ArtCanvas& c, int x, int y) {
    c.Line(x + 1, y + 1, x + 20, y + 20, kBlack, 4);
    c.Line(x + 1, y + 1, x + 20, y + 20, 0xFFD8D8E0, 2);
    c.Line(x + 15, y + 23, x + 23, y + 15, kBlack, 4);
    c.Line(x + 15, y + 23, x + 23, y + 15, kGold, 2);
    c.Line(x + 21, y + 21, x + 27, y + 27, kBlack, 4);
    c.Line(x + 21, y + 21, x + 27, y + 27, kBrown, 2);
}
void CursorCross(ArtCanvas& c, int x, int y, uint32_t col) {
    c.Ring(x + 16, y + 16, 12, 3, kBlack);
    c.Ring(x + 16, y + 16, 11, 1, col);
    // The upper arm ends at row 10 and the lower one starts at row 22. The open middle between
    // them is where Mouse puts the level number.
    c.Rect(x + 15, y + 1, 3, 10, kBlack), c.Rect(x + 16, y + 2, 1, 8, col);
    c.Rect(x + 15, y + 22, 3, 10, kBlack), c.Rect(x + 16, y + 23, 1, 8, col);
    c.Rect(x + 1, y + 15, 10, 3, kBlack), c.Rect(x + 2, y + 16, 8, 1, col);
    c.Rect(x + 22, y + 15, 10, 3, kBlack), c.Rect(x + 23, y + 16, 8, 1, col);
}
void CursorHand(ArtCanvas& c, int x, int y, bool closed) {
    const uint32_t skin = 0xFFF0C8A0;
    c.Rect(x + 8, y + 14, 16, 14, kBlack);
    c.Rect(x + 9, y + 15, 14, 12, skin);
    for (int f = 0; f < 4; ++f) {
        // Closed fingers are 4 long; open ones are 8 for the outer two and 10 for the middle two.
        // They come every 4 pixels with an outline 5 wide, so neighbours share one black column.
        const int fx = x + 9 + 4 * f, len = closed ? 4 : 10 - (f == 0 || f == 3 ? 2 : 0);
        c.Rect(fx - 1, y + 15 - len - 1, 5, len + 2, kBlack);
        // The finger reaches down to row y + 15, one row into the palm. That covers the palm's
        // black top line at y + 14, so finger and palm look like one piece.
        c.Rect(fx, y + 15 - len, 3, len + 1, skin);
    }
    c.Rect(x + 3, y + 17, 7, 5, kBlack);
    c.Rect(x + 4, y + 18, 6, 3, skin);
}
void CursorTalk(ArtCanvas& c, int x, int y) {
    c.Rect(x + 3, y + 5, 26, 16, kBlack);
    c.Rect(x + 4, y + 6, 24, 14, kWhite);
    c.Triangle(x + 8, y + 20, 8, 7, ArtCanvas::DOWN, kBlack);
    // Starts on the balloon's bottom outline, row y + 20, and paints it white there, which opens
    // the balloon into its tail.
    c.Triangle(x + 9, y + 20, 6, 5, ArtCanvas::DOWN, kWhite);
    for (int k = 0; k < 3; ++k)
        c.Rect(x + 9 + 6 * k, y + 12, 3, 3, kBlack);
}
void CursorTargetArrow(ArtCanvas& c, int x, int y) {
    c.Rect(x + 11, y + 2, 10, 14, kBlack);
    c.Rect(x + 12, y + 3, 8, 13, kRed);
    c.Triangle(x + 3, y + 15, 26, 15, ArtCanvas::DOWN, kBlack);
    c.Triangle(x + 6, y + 15, 20, 12, ArtCanvas::DOWN, kRed);
}
void CursorWait(ArtCanvas& c, int x, int y) {
    c.Rect(x + 7, y + 3, 18, 3, kBlack);
    c.Rect(x + 7, y + 26, 18, 3, kBlack);
    // The two black triangles cover rows 6 to 15 and 16 to 25 and meet at their tips to form the
    // glass. The gold ones are smaller and keep to the outer ends, so a dark waist remains.
    c.Triangle(x + 8, y + 6, 16, 10, ArtCanvas::DOWN, kBlack);
    c.Triangle(x + 8, y + 16, 16, 10, ArtCanvas::UP, kBlack);
    c.Triangle(x + 10, y + 6, 12, 8, ArtCanvas::DOWN, kGold);
    c.Triangle(x + 10, y + 18, 12, 8, ArtCanvas::UP, kGold);
}

void Mouse(ArtCanvas& c) {
    for (int k = 0; k < kCursorImages; ++k) {
        // Cells of 32 x 32 in rows of eight: image 10 lies at (64, 32).
        const int x = 32 * (k % 8), y = 32 * (k / 8);
        switch (k) {
        case 0:
            CursorSword(c, x, y);
            break; // attack
        case 1:
            CursorWait(c, x, y);
            break; // busy
        case 2:
            CursorTargetArrow(c, x, y);
            break; // over the chosen target
        case 3:
            CursorCross(c, x, y, kWhite);
            break; // choosing a target
        case 4:
            CursorPointer(c, x, y);
            break; // the pointer
        case 5:
            CursorHand(c, x, y, false);
            break; // over an item on the ground
        case 6:
            CursorHand(c, x, y, true);
            break; // picking it up
        case 7:
            CursorTalk(c, x, y);
            break; // over a non-player character
        default: { // choosing a target at use level k - 7
            CursorCross(c, x, y, kYellow);
            char level[4];
            snprintf(level, sizeof level, "%d", k - 7);
            const int tw = ArtCanvas::TextWidth(level);
            // The black plate covers rows 11 to 21, just the gap between the upper and lower arms
            // of the cross. It is two pixels wider than the number on each side, so the digits
            // stay readable on the ring's lines.
            c.Rect(x + 16 - tw / 2 - 2, y + 11, tw + 4, 11, kBlack);
            c.Text(x + 16 - tw / 2, y + 13, level, kYellow);
            break;
        }
        }
    }
}

// ---- Items and skills -----------------------------------------------------------------------

// An item icon: a shape by the icon number's kind on a badge of its colour, with pips telling
// the repeats of the same pair apart.
void ItemIcon(ArtCanvas& c, int x, int y, int n) {
    const uint32_t hues[8] = {kRed, kBlue, kGreen, kGold, kPurple, kCyan, kOrange, kGrey};
    // The number splits into one of 14 shapes, one of 8 colours, and a rank that goes up every 14
    // * 8 = 112 icons. Icon 250 has shape 12, a pouch, colour 17 % 8 = 1, blue, and rank 2, so it
    // gets two pips.
    const int shape = n % 14, hue = (n / 14) % 8, rank = n / 112;
    const uint32_t col = hues[hue], dark = Darker(col, 35);
    const int w = kItemIconWidth, h = kItemIconHeight, cx = x + w / 2, cy = y + h / 2;
    c.Rect(x, y, w, h, 0xFF101420);
    c.Frame(x, y, w, h, dark);
    switch (shape) {
    case 0: // sword
        c.Line(x + 6, y + 22, x + 24, y + 4, kWhite, 3);
        c.Line(x + 5, y + 15, x + 13, y + 23, col, 2);
        break;
    case 1: // shield
        c.Rect(cx - 9, y + 4, 19, 11, col);
        c.Triangle(cx - 9, y + 15, 19, 10, ArtCanvas::DOWN, col);
        c.Rect(cx - 1, y + 6, 3, 14, kWhite);
        break;
    case 2: // potion
        c.Disc(cx, cy + 4, 8, col);
        c.Rect(cx - 3, y + 3, 7, 9, kWhite);
        break;
    case 3: // ring
        c.Ring(cx, cy + 2, 8, 3, kGold);
        c.Disc(cx, cy - 7, 3, col);
        break;
    case 4: // helmet
        c.Disc(cx, cy + 1, 9, col);
        // The lower half of the disc is painted over in the icon's background colour to leave a
        // dome, and the white rim then goes along the cut. The colour must stay the same as the
        // background's.
        c.Rect(cx - 10, cy + 2, 21, 9, 0xFF101420);
        c.Rect(cx - 10, cy + 2, 21, 3, kWhite);
        break;
    case 5: // armour
        c.Rect(cx - 8, y + 5, 17, 18, col);
        c.Rect(cx - 12, y + 5, 5, 8, col);
        c.Rect(cx + 8, y + 5, 5, 8, col);
        c.Rect(cx - 1, y + 5, 3, 18, kWhite);
        break;
    case 6: // boots
        c.Rect(cx - 9, y + 5, 6, 15, col), c.Rect(cx - 9, y + 18, 9, 5, col);
        c.Rect(cx + 2, y + 5, 6, 15, col), c.Rect(cx + 2, y + 18, 9, 5, col);
        break;
    case 7: // gem
        c.Triangle(cx - 9, y + 4, 19, 7, ArtCanvas::UP, col);
        c.Triangle(cx - 9, y + 11, 19, 13, ArtCanvas::DOWN, col);
        c.Line(cx - 3, y + 8, cx, y + 20, kWhite);
        break;
    case 8: // scroll
        c.Rect(cx - 8, y + 6, 17, 16, 0xFFE8D8B0);
        c.Rect(cx - 10, y + 4, 21, 3, col), c.Rect(cx - 10, y + 21, 21, 3, col);
        for (int k = 0; k < 3; ++k)
            c.Rect(cx - 5, y + 10 + 4 * k, 11, 1, dark);
        break;
    case 9: // bow
        c.Ring(cx + 6, cy, 11, 2, col);
        // Hides the right part of the ring with the background colour, so that only the bow's arc
        // is left. It spares the first and last row, where the icon's frame runs.
        c.Rect(cx + 7, y + 1, 9, h - 2, 0xFF101420);
        c.Line(cx + 4, y + 3, cx + 4, y + 25, kWhite);
        break;
    case 10: // axe
        c.Line(cx - 6, y + 24, cx + 4, y + 4, kBrown, 3);
        c.Disc(cx + 5, y + 8, 6, col);
        break;
    case 11: // staff
        c.Line(cx, y + 8, cx, y + 25, kBrown, 3);
        c.Disc(cx, y + 6, 4, col);
        c.Ring(cx, y + 6, 6, 1, kWhite);
        break;
    case 12: // pouch
        c.Disc(cx, cy + 3, 9, col);
        c.Rect(cx - 4, y + 3, 9, 6, col);
        c.Disc(cx, cy + 4, 3, kGold);
        break;
    default: // arrows
        for (int k = 0; k < 3; ++k) {
            c.Line(cx - 8 + 6 * k, y + 24, cx - 4 + 6 * k, y + 6, kWhite, 1);
            c.Triangle(cx - 7 + 6 * k, y + 2, 5, 5, ArtCanvas::UP, col);
        }
        break;
    }
    // Rank 0 draws no pips. Pips are 2 x 2 at a pitch of 3, from the lower left corner to the
    // right.
    for (int p = 0; p < rank; ++p)
        c.Rect(x + 2 + 3 * p, y + h - 3, 2, 2, kGold);
}

void Items(ArtCanvas& c) {
    // Icons go row by row. The 1 added to both coordinates leaves the first column and row of the
    // atlas clear, and the pitch constants set the spacing from there.
    for (int n = 0; n < kItemIconSprites; ++n)
        ItemIcon(c, 1 + kItemIconPitchX * (n % kItemIconColumns),
                 1 + kItemIconPitchY * (n / kItemIconColumns), n);
}

// A skill icon: a symbol by the skill number on a round badge of its colour.
void SkillIcon(ArtCanvas& c, int x, int y, int n) {
    const uint32_t hues[8] = {kOrange, kCyan, kGreen, kRed, kPurple, kYellow, kBlue, kPink};
    // The last digit picks the symbol, the tens pick the colour and every 80 numbers change the
    // background, so pictures repeat only after 240. Skill 137 is symbol 7, a cross, in colour 13
    // % 8 = 5, yellow, on the second background.
    const uint32_t col = hues[(n / 10) % 8];
    const int s = kSkillIconSize, cx = x + s / 2, cy = y + s / 2;
    const uint32_t backs[3] = {0xFF182028, 0xFF281820, 0xFF202818};
    c.Rect(x, y, s, s, backs[n / 80 % 3]);
    c.Ring(cx, cy, 11, 2, Darker(col, 60));
    switch (n % 10) {
    case 0:
        c.Triangle(cx - 5, cy - 7, 11, 14, ArtCanvas::UP, col);
        break; // flame
    case 1:
        c.Line(cx + 4, cy - 8, cx - 4, cy + 8, col, 3);
        break; // bolt
    case 2:
        c.Disc(cx, cy, 5, col), c.Ring(cx, cy, 8, 1, col);
        break; // star burst
    case 3:
        c.Rect(cx - 5, cy - 6, 11, 7, col); // shield
        c.Triangle(cx - 5, cy + 1, 11, 6, ArtCanvas::DOWN, col);
        break;
    case 4:
        c.Disc(cx - 3, cy - 2, 3, col), c.Disc(cx + 3, cy - 2, 3, col); // heart
        c.Triangle(cx - 6, cy - 1, 13, 8, ArtCanvas::DOWN, col);
        break;
    case 5:
        c.Ring(cx, cy, 7, 2, col), c.Disc(cx + 3, cy - 3, 2, col);
        break; // swirl
    case 6:
        c.Line(cx - 7, cy + 7, cx + 5, cy - 5, col, 2); // arrow
        c.Triangle(cx + 1, cy - 8, 7, 7, ArtCanvas::UP, col);
        break;
    case 7:
        c.Rect(cx - 1, cy - 7, 3, 15, col), c.Rect(cx - 7, cy - 1, 15, 3, col);
        break;
    case 8:
        c.Disc(cx, cy + 2, 5, col); // drop
        c.Triangle(cx - 4, cy - 8, 9, 7, ArtCanvas::UP, col);
        break;
    default:
        c.Line(cx - 6, cy + 6, cx + 6, cy - 6, col, 3); // blade
        c.Line(cx - 6, cy - 6, cx + 6, cy + 6, col, 1);
        break;
    }
}

void Skills(ArtCanvas& c) {
    // Fills the whole grid, whether or not a skill uses the number, so no cell is left blank.
    for (int n = 0; n < kSkillIconColumns * kSkillIconRows; ++n)
        SkillIcon(c, 1 + kSkillIconPitch * (n % kSkillIconColumns),
                  1 + kSkillIconPitch * (n / kSkillIconColumns), n);
}

// ---- Full pictures --------------------------------------------------------------------------

// Hills, a sky and a far range of mountains over the 800 x 600 picture at (ox, oy).
void Landscape(ArtCanvas& c, int ox, int oy, uint32_t skyTop, uint32_t skyLow, uint32_t hills,
               uint32_t ground, int seed) {
    // The scene is painted from back to front: sky, motes, far hills, near hills, ground. The sky
    // and the far hills both stop at row 420, and the near hills start between 310 and 410, so no
    // column is left with a gap.
    c.Gradient(ox, oy, 800, 420, skyTop, skyLow);
    // The places come from fixed multipliers, not from a random source, so a seed gives the same
    // picture every time. For k = 1 and seed 1 the mote is at (204, 114).
    for (int k = 0; k < 60; ++k) // stars or motes in the sky
        c.Set(ox + (k * 173 + seed * 31) % 800, oy + (k * 97 + seed * 17) % 220,
              Mix(skyTop, kWhite, 3, 4));
    const uint32_t farHills = Mix(hills, skyLow, 1, 2);
    for (int x = 0; x < 800; ++x) {
        const double t = x / 800.0 * 6.2832;
        // The absolute sine gives rounded tops with sharp notches between them, and the second
        // wave makes the tops uneven. At x = 0 with seed 1 the sum is about 73, so the hill starts
        // at row 197.
        const int far = 270 - static_cast<int>(60 * std::fabs(std::sin(t * 1.5 + seed)) +
                                               25 * std::sin(t * 4.3 + seed * 2));
        c.Rect(ox + x, oy + far, 1, 420 - far, farHills);
        const int near = 360 - static_cast<int>(35 * std::sin(t * 2.2 + seed * 3) +
                                                15 * std::sin(t * 7.1 + seed));
        c.Rect(ox + x, oy + near, 1, 600 - near, hills);
    }
    // Painted last, over the feet of the near hills, from row 440 to the picture's bottom edge at
    // 600.
    c.Gradient(ox, oy + 440, 800, 160, ground, Darker(ground, 40));
}

void Title(ArtCanvas& c, int ox, int oy, int y) {
    const char* t = "ORVANE";
    // The scale of 8 must be the same here as in the two Text calls, or the word would not be
    // centred on the 800 wide picture. The black copy, four pixels down and right, goes first as a
    // shadow.
    const int w = ArtCanvas::TextWidth(t, 8);
    c.Text(ox + 400 - w / 2 + 4, oy + y + 4, t, 0xFF000000, 8);
    c.Text(ox + 400 - w / 2, oy + y, t, kGold, 8);
}

void Logo(ArtCanvas& c) {
    // The places below are absolute and fit the 512 x 512 canvas that DemoInterfaceArt makes for
    // this picture.
    c.Gradient(0, 0, 512, 512, 0xFF000000, 0xFF101830);
    c.Ring(256, 200, 110, 10, kGold);
    c.Disc(256, 200, 90, 0xFF1E3A78);
    c.Triangle(196, 130, 120, 120, ArtCanvas::UP, 0xFF3C64B4);
    c.Disc(256, 215, 22, kGold);
    const char* name = "BROX";
    const int w = ArtCanvas::TextWidth(name, 10);
    c.Text(256 - w / 2, 350, name, kText, 10);
    c.TextCentred(0, 440, 512, 20, "A GAME OF OUR OWN", kTextDim, 2);
}

// The login screen's picture, 800 x 600 at (4, 4) of its texture; the dialog sits in the
// quiet middle of the lower half.
void LoginBackground(ArtCanvas& c) {
    // Blackens the whole texture first, because the picture leaves a margin of four pixels and may
    // not reach the far edges.
    c.Rect(0, 0, c.width, c.height, 0xFF000000);
    Landscape(c, 4, 4, 0xFF0A1030, 0xFF385080, 0xFF1A2A40, 0xFF1C2C24, 1);
    // A keep on the far hill.
    c.Rect(4 + 600, 4 + 250, 60, 110, 0xFF101826);
    // Four battlements 10 wide at a pitch of 16, which fit the keep's width of 60. They start ten
    // rows above its top and overlap it by two, so they join without a line.
    for (int k = 0; k < 4; ++k)
        c.Rect(4 + 600 + 16 * k, 4 + 240, 10, 12, 0xFF101826);
    c.Rect(4 + 624, 4 + 280, 10, 14, 0xFFE0C060);
    Title(c, 4, 4, 110);
}

// The six class pictures, 170 x 384 each at x = (class - 1) x 170.6.
void AllClass(ArtCanvas& c) {
    for (int k = 1; k <= 6; ++k) {
        // Multiplying first and cutting off afterwards keeps the rounding from adding up: class 4
        // starts at 511, from 511.8. Six steps of 170.6 fill the canvas of 1024.
        const int x = static_cast<int>((k - 1) * 170.6);
        const uint32_t robe = kClassColors[k], dark = Darker(robe, 45);
        // The mask lowers the alpha to 0x80 and keeps the colour, so the column fades from clear
        // at the top to half opaque at the bottom.
        c.Gradient(x, 0, 170, 384, 0x00000000, Darker(robe, 25) & 0x80FFFFFF);
        c.Disc(x + 85, 70, 26, 0xFFF0C8A0); // head
        c.Rect(x + 60, 44, 50, 14, dark);   // hair
        c.Rect(x + 55, 100, 60, 150, robe); // body
        c.Rect(x + 35, 105, 20, 100, robe); // arms
        c.Rect(x + 115, 105, 20, 100, robe);
        c.Rect(x + 60, 250, 20, 100, dark); // legs
        c.Rect(x + 90, 250, 20, 100, dark);
        c.Rect(x + 55, 170, 60, 10, kGold); // belt
        // The cases follow the numbers of kClassNames, from 1 for ATELIER to 5 for PRIEST; WORKER,
        // 6, takes the default.
        switch (k) {                        // what each class carries
        case 1:
            c.Rect(x + 138, 120, 12, 80, kGrey), c.Rect(x + 130, 110, 28, 14, kGrey);
            break;
        case 2:
            c.Ring(x + 150, 150, 40, 3, kBrown), c.Rect(x + 155, 110, 10, 90, 0x00000000);
            break;
        case 3:
            c.Line(x + 140, 200, x + 160, 40, kWhite, 5);
            break;
        case 4:
            c.Line(x + 145, 330, x + 145, 80, kBrown, 5), c.Disc(x + 145, 75, 10, kCyan);
            break;
        case 5:
            c.Disc(x + 150, 140, 14, kGold), c.Rect(x + 147, 150, 6, 60, kGold);
            break;
        default:
            c.Line(x + 145, 220, x + 145, 110, kBrown, 5), c.Rect(x + 132, 100, 26, 16, kGrey);
            break;
        }
        c.TextCentred(x, 360, 170, 20, kClassNames[k], kText, 2);
    }
}

// A loading picture: a scene of its own over the 800 x 600 at (0, 0), quiet where the
// loading bar and its caption go.
void Loading(ArtCanvas& c, int k) {
    struct Scene {
        uint32_t skyTop, skyLow, hills, ground;
        const char* caption;
    };
    const Scene scenes[6] = {
        {0xFF103018, 0xFF60A070, 0xFF1C4020, 0xFF2A5A2A, "THE GREEN VALE"},
        {0xFF402010, 0xFFE0A050, 0xFF804020, 0xFFB08040, "THE DUNES"},
        {0xFF203048, 0xFFC0D0E0, 0xFF8090A8, 0xFFE0E8F0, "THE FROZEN PASS"},
        {0xFF081830, 0xFF3080C0, 0xFF104060, 0xFF185070, "THE COAST"},
        {0xFF200808, 0xFFB04020, 0xFF401010, 0xFF502010, "THE FIRE HILLS"},
        {0xFF080818, 0xFF403070, 0xFF181030, 0xFF201838, "THE NIGHT WOOD"},
    };
    // k counts from 1, so 1 picks the first scene and 6 the last. The same k, times three, seeds
    // the landscape and gives each scene its own skyline.
    const Scene& s = scenes[(k - 1) % 6];
    c.Rect(0, 0, c.width, c.height, 0xFF000000);
    Landscape(c, 0, 0, s.skyTop, s.skyLow, s.hills, s.ground, k * 3);
    Title(c, 0, 0, 90);
    c.TextCentred(0, 170, 800, 20, s.caption, kText, 2);
    c.Rect(290, 450, 220, 44, 0x80000000); // behind the loading bar and its caption
}

// ---- The table's sprites by name --------------------------------------------------------------

const SpritePainter kPainters[] = {
    {"pSprBalloon", Balloon},
    {"pSprLoadFrame", LoadFrame},
    {"pSprLoadBar", LoadBar},
    {"pSprServerThumb", Knob},
    {"pSprServerTrack", Groove},
    {"pSprServerUp", ArrowUp},
    {"pSprServerDown", ArrowDown},
    {"pSprLobbyMsgBox", MessageBox},
    {"pSprLobbyBtnA", ButtonOk},
    {"pSprLobbyBtnB", ButtonCancel},
    {"pSprLoginPanel", LoginPanel},
    {"pSprKeepLoginMark", KeepMark},
    {"pSprLoginPlate", LoginPlate},
    {"pSprLoginBtn", LoginButtons},
    {"pSprServerMark", ServerMark},
    {"pSprCharPanel1", CharPanelSelect},
    {"pSprServerBtn", ServerButton},
    {"pSprCharSlot", CharSlot},
    {"pSprCharPanel2", CharPanelCreate},
    {"pSprSex1", SexMale},
    {"pSprSex2", SexFemale},
    {"pSprHeadLeft", ArrowLeftPush},
    {"pSprHeadRight", ArrowRightPush},
    {"pSprCreateArrow", ArrowDownPressed},
    {"aSprBodyType", BodyType},
    {"aSprChoiceA", ChoiceA},
    {"aSprChoiceB", ChoiceB},
    {"aSprChoiceC", ChoiceC},
    {"pSprHudBack", HudBack},
    {"pSprGaugeHP", GaugeHP},
    {"pSprGaugeMP", GaugeMP},
    {"pSprGaugeST", GaugeST},
    {"pSprGaugeExp", GaugeExp},
    {"pSprHudState", HudState},
    {"pSprHudEQ", HudEQ},
    {"pSprHudItem", HudItem},
    {"pSprHudSkill", HudSkill},
    {"pSprHudParty", HudParty},
    {"pSprHudOption", HudOption},
    {"aSprEffectIcon", EffectIcon},
    {"pSprChatBack", ChatBack},
    {"pSprChatMore", ChatMore},
    {"pSprChatLess", ChatLess},
    {"pSprChatLine", ChatLine},
    {"pSprChatTop", ChatTop},
    {"pSprChatUp", ArrowUp},
    {"pSprChatDown", ArrowDown},
    {"pSprChatTrack", Groove},
    {"pSprChatThumb", Knob},
    {"pSprShortCutBack", ShortCutBack},
    {"pSprMessageBack", MessageBack},
    {"pSprStateBack", StateBack},
    {"pSprListBack", ListBack},
    {"pSprPlayerInfoBack", PlayerInfoBack},
    {"pSprItemBack", ItemBack},
    {"pSprEQBack", EQBack},
    {"pSprTradeBack", TradeBack},
    {"pSprStoreBack", StoreBack},
    {"pSprPartyInfoBack", PartyInfoBack},
    {"pSprAmountBack", AmountBack},
    {"pSprOptionBack", OptionBack},
    {"pSprGuildBack", GuildBack},
    {"pSprClose", Close},
    {"pSprBtnConfirm", BtnConfirm},
    {"pSprBtnOk", ButtonOk},
    {"pSprBtnCancel", ButtonCancel},
    {"pSprBtnComposite", BtnComposite},
    {"pSprPartyBtn1", PartyBtn1},
    {"pSprPartyBtn2", PartyBtn2},
    {"pSprPartyBtn3", PartyBtn3},
    {"pSprPartyBtn4", PartyBtn4},
    {"pSprPartyBtn5", PartyBtn5},
    {"pSprPartyBtn6", PartyBtn6},
    {"pSprBtnGuild1", BtnGuild1},
    {"pSprBtnGuild2", BtnGuild2},
    {"pSprBtnGuild3", BtnGuild3},
    {"pSprScrollUp", ArrowUp},
    {"pSprScrollUpPush", ArrowUpPush},
    {"pSprScrollDown", ArrowDown},
    {"pSprScrollDownPush", ArrowDownPush},
    {"pSprSpinLeft", ArrowLeft},
    {"pSprSpinLeftPush", ArrowLeftPush},
    {"pSprSpinRight", ArrowRight},
    {"pSprSpinRightPush", ArrowRightPush},
    {"pSprThumb", Knob},
    {"pSprTrack85", Groove},
    {"pSprTrack109", Groove},
    {"pSprTrack242", Groove},
    {"pSprSkillPlate", SkillPlate},
    {"pSprMoneyPlate", MoneyPlate},
    {"pSprSkillPoints", SkillPoints},
    {"pSprItemTab1", ItemTab1},
    {"pSprItemTab2", ItemTab2},
    {"pSprItemTab3", ItemTab3},
    {"pSprEQCount", EQCount},
    {"pSprShopHead1", ShopHead1},
    {"pSprShopHead2", ShopHead2},
    {"pSprShopFoot1", ShopFoot1},
    {"pSprShopFoot2", ShopFoot2},
    {"pSprShopTotal", ShopTotal},
    {"pSprShopMoney", ShopMoney},
    {"pSprCompositeMark", CompositeMark},
    {"pSprAnswerMark", Highlight},
    {"pSprPartyTab1", PartyTab1},
    {"pSprPartyTab2", PartyTab2},
    {"pSprPartyHead1", PartyHead1},
    {"pSprPartyHead2", PartyHead2},
    {"pSprPartyPlate", PartyPlate},
    {"pSprLeaderMark", LeaderMark},
    {"pSprRowMark", Highlight},
    {"pSprOnline", Online},
    {"pSprOffline", Offline},
    {"pSprOptionExtra", OptionExtra},
    {"pSprMiniMapArrow", MiniMapArrow},
    {"aSprPartyDot", PartyDot},
    {"pSprMiniMapMark", MiniMapMark},
    {"pSprHpFrame", HpFrame},
    {"pSprHpBar1", HpBar1},
    {"pSprHpBar2", HpBar2},
    {"pSprHpBar3", HpBar3},
    {"pSprHpBar4", HpBar4},
    {"pSprImeLeft", ImeLeft},
    {"pSprImeMid", ImeMid},
    {"pSprImeRight", ImeRight},
    {"pSprTargetMark", TargetMark},
};

SpritePaint PainterFind(const char* name) {
    // A plain search from the top that returns the first exact match, or null if there is none.
    // The sprites of an array share one row, and the index handed to the painter tells them apart.
    for (const SpritePainter& p : kPainters)
        if (strcmp(p.name, name) == 0) return p.paint;
    return nullptr;
}

// Every cut sprite of the atlas from the table; the shadows and the second input box share
// their pictures with the sprites painted for them.
void AtlasPaint(ArtCanvas& c, int atlas) {
    for (const InterfaceSpriteRect& r : aInterfaceSpriteRect) {
        // Passes over rows of other atlases, rows not marked as cut and rows without a width, none
        // of which have a rectangle to fill here.
        if (r.m_iAtlas != atlas || !r.m_bCut || r.m_iWidth == 0) continue;
        // A row without a painter is skipped silently and its rectangle stays clear.
        // DemoInterfaceSpritePainted makes the same lookup, so a test can find such names.
        if (SpritePaint paint = PainterFind(r.m_szName))
            paint(c, r.m_iX, r.m_iY, r.m_iWidth, r.m_iHeight, r.m_iIndex);
    }
}

ArtCanvas AtlasCanvas(int atlas) {
    // The size comes from the client's own atlas table, so its rectangles fit. The canvas starts
    // at 0, fully clear, and whatever no painter touches stays transparent.
    const InterfaceAtlasRecord& a = aInterfaceAtlas[atlas];
    return ArtCanvas(a.m_iWidth, a.m_iHeight, 0);
}

} // namespace

// The names that DemoInterfaceArt answers to, with their exact case. A new entry needs a branch of
// its own there, or the call for it returns false.
const char* const kDemoInterfaceArtNames[] = {
    "Mouse",
    "SystemIme",
    "InterFace",
    "ExtEffect",
    "Item",
    "Skill",
    "brox",
    "LoginBG",
    "LoginDialog",
    "AllClass",
    "Orvane_desktop01",
    "Orvane_desktop02",
    "Orvane_desktop03",
    "Orvane_desktop04",
    "Orvane_desktop05",
    "Orvane_desktop06",
};
// Worked out from the list, so it follows when names are added or removed.
const size_t kDemoInterfaceArtCount =
    sizeof kDemoInterfaceArtNames / sizeof kDemoInterfaceArtNames[0];

bool DemoInterfaceArt(const std::string& name, ArtCanvas* out) {
    // The name decides the canvas and the painter. A known name replaces whatever *out held, so
    // out must point to a canvas. Atlases whose sprites are in the table go through AtlasPaint;
    // the others have a painter for the whole picture.
    if (name == "Mouse") {
        *out = AtlasCanvas(ATLAS_MOUSE);
        Mouse(*out);
    } else if (name == "SystemIme") {
        *out = AtlasCanvas(ATLAS_SYSTEM_IME);
        AtlasPaint(*out, ATLAS_SYSTEM_IME);
    } else if (name == "InterFace") {
        *out = AtlasCanvas(ATLAS_INTERFACE);
        AtlasPaint(*out, ATLAS_INTERFACE);
    } else if (name == "ExtEffect") {
        *out = AtlasCanvas(ATLAS_EXT_EFFECT);
        // The world's cells go first and the table's sprites after them, so where the two touch
        // the sprites win.
        ExtEffectWorldCells(*out);
        AtlasPaint(*out, ATLAS_EXT_EFFECT);
    } else if (name == "Item") {
        *out = AtlasCanvas(ATLAS_ITEM);
        Items(*out);
    } else if (name == "Skill") {
        *out = AtlasCanvas(ATLAS_SKILL);
        Skills(*out);
    } else if (name == "LoginDialog") {
        *out = AtlasCanvas(ATLAS_LOGIN_DIALOG);
        AtlasPaint(*out, ATLAS_LOGIN_DIALOG);
    } else if (name == "LoginBG") {
        *out = AtlasCanvas(ATLAS_LOGIN_BG);
        LoginBackground(*out);
    } else if (name == "brox") {
        *out = ArtCanvas(512, 512, 0xFF000000);
        // This size is fixed here and not read from the atlas table, and the canvas starts opaque
        // black. The class pictures below also have a fixed size, but start clear.
        Logo(*out);
    } else if (name == "AllClass") {
        *out = ArtCanvas(1024, 512, 0);
        AllClass(*out);
    } else if (name.size() == 16 && name.compare(0, 14, "Orvane_desktop") == 0 && name[14] == '0' &&
               name[15] >= '1' && name[15] <= '6') {
        *out = AtlasCanvas(ATLAS_LOADING);
        // The test above has admitted only names of 16 characters ending in '0' and a digit from 1
        // to 6, so this gives 1 to 6: "Orvane_desktop03" becomes 3.
        Loading(*out, name[15] - '0');
    } else {
        // An unknown name leaves *out as it was.
        return false;
    }
    return true;
}

// Whether the sprite of a table row has a picture of its own here (for the tests).
bool DemoInterfaceSpritePainted(const char* name) {
    // Looks only at the list of painters, not at the table: a name the table lacks can still give
    // true, and a row that AtlasPaint passes over can too.
    return PainterFind(name) != nullptr;
}
