// The heads-up display tests' world: the interface sprite set made without a device, every
// draw of the three painters recorded instead of drawn (sprite by name, where it landed, its
// alpha; texts with their place and colour), an actor table with an own actor, an empty chat
// ring, closed windows and no input-method state.
#pragma once

#include "platform/gdi.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ActorRecord;

// One recorded draw.
struct HudDrawn {
    std::string what;   // the sprite's name ("pSprChatLine", "aSprPartyDot[3]"), "text" or "bind"
    float x = 0, y = 0; // top-left corner as drawn (the centre for a rotated sprite)
    float w = 0, h = 0; // size as drawn (a gauge: the part drawn)
    DWORD alpha = 0;
    float percent = -1; // a gauge's percent
    float angle = 0;    // a rotated sprite's angle
    int slot = 0;       // a bind's texture slot
    std::string text;
    COLORREF color = 0, edge = 0;
    DWORD style = 0;
};

class HudTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static void Reset() { drawn_.clear(); }
    static void RingClear(); // an empty chat ring showing 5 lines
    // The draws of one sprite (or of every text: "text"), in order.
    static std::vector<HudDrawn> Of(const std::string& what);
    static int Count(const std::string& what) { return static_cast<int>(Of(what).size()); }
    // The text drawn at (x, y), or null.
    static const HudDrawn* TextAt(int x, int y);
    static std::vector<std::string> Texts();

    ActorRecord& Own(); // the own actor in slot 1, id 7
    static void NoOwnActor();

  public: // the recorder writes these
    static std::vector<HudDrawn> drawn_;
    static bool bindFails_; // a bind of any slot below 0 reports failure when set
};

constexpr WORD kHudTestOwnId = 7;
