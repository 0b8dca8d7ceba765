// The demo data directory, loaded back with the client's own configuration code: every
// message line the client cites exists and takes exactly the arguments the client gives it.
#include "engine/engine.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tools/demodata/demodata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every line the client cites, with the kinds of the arguments it formats the line with
// ('d' int, 'u' unsigned, 's' text), or nullptr for a line used without arguments.
// maxBytes bounds the line as shown (after formatting with the sample arguments); 0 = none.
struct LineUse {
    int first, last;
    const char* kinds;
    size_t maxBytes;
};

constexpr size_t kTitle = 127;   // szGameTitle holds 127 bytes and its NUL
constexpr size_t kLogLine = 255; // one error-log line
constexpr size_t kPreGame = 300; // the pre-game box: 10 lines of 30 bytes

const LineUse kLineUses[] = {
    {1, 1, nullptr, kTitle},
    {2, 18, nullptr, 0},
    {21, 22, nullptr, 0},
    {24, 24, "ddd", kLogLine},  // hour, minute, second
    {25, 25, "ddds", kLogLine}, // hour, minute, second, entry text
    {26, 27, nullptr, 0},
    {29, 92, nullptr, 0},  // the help text: empty lines are allowed
    {94, 94, "ssdd", 0},   // map name, map file, x, z
    {95, 95, "dddddd", 0}, // year, month, day, hour, minute, second
    {96, 97, "s", 0},      // chat log path
    {98, 103, nullptr, 0}, // 104 is not cited
    {105, 106, nullptr, 0},
    {107, 107, "s", 0}, // sprite set path
    {108, 108, nullptr, 0},
    {113, 129, nullptr, kPreGame},
    {130, 130, "s", kPreGame}, // server name
    {131, 137, nullptr, kPreGame},
    {138, 138, "ddd", 0}, // the three version bytes
    {139, 153, nullptr, kPreGame},
    {156, 156, "s", kPreGame}, // server name
    {157, 166, nullptr, kPreGame},
    {167, 167, "d", 0}, // capacity cost
    {168, 168, "u", 0}, // price
    {169, 169, "d", 0}, // count
    {170, 171, nullptr, 0},
    {172, 173, "s", 0}, // inviter
    {174, 174, "d", 0}, // composite value
    {175, 175, "d", 0}, // largest amount
    {176, 176, nullptr, 0},
    {178, 182, nullptr, kPreGame},
    {183, 183, "s", kPreGame}, // socket error text
    {184, 185, "s", 0},        // socket error text
    {186, 206, nullptr, 0},
    {207, 207, "ds", kLogLine}, // error number, error text
    {208, 208, nullptr, 0},
    {355, 355, nullptr, 0},
    {656, 660, nullptr, 0}, // 656 + race, race 0 to 4
    {713, 713, nullptr, 0},
    {747, 747, nullptr, 0},
    {776, 778, nullptr, 0},
    {779, 779, "s", 0}, // inviter
    {801, 801, "u", 0}, // price
    {805, 807, nullptr, 0},
};

// Formats a line with sample arguments of the given kinds through the client's checked
// formatter; one call per argument list the client uses.
int FormatSample(char* out, size_t size, const char* line, const std::string& kinds) {
    const char* s = "Sample";
    if (kinds == "d") return FormatChecked(out, size, line, "d", 7);
    if (kinds == "u") return FormatChecked(out, size, line, "u", 1234u);
    if (kinds == "s") return FormatChecked(out, size, line, "s", s);
    if (kinds == "ds") return FormatChecked(out, size, line, "ds", 10061, s);
    if (kinds == "ddd") return FormatChecked(out, size, line, "ddd", 23, 59, 58);
    if (kinds == "ddds") return FormatChecked(out, size, line, "ddds", 23, 59, 58, s);
    if (kinds == "ssdd") return FormatChecked(out, size, line, "ssdd", s, "Map01", 120, 85);
    if (kinds == "dddddd")
        return FormatChecked(out, size, line, "dddddd", 2024, 12, 31, 23, 59, 58);
    ADD_FAILURE() << "no sample call for the argument kinds " << kinds;
    return 0;
}

// Valid Big5 text: ASCII, or a lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or
// 0xA1-0xFE. Returns whether it holds any double-byte character in *wide.
bool Big5Valid(const char* text, bool* wide) {
    *wide = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) continue;
        if (*p < 0x81 || *p > 0xFE) return false;
        unsigned char t = p[1];
        if (!((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE))) return false;
        *wide = true;
        ++p;
    }
    return true;
}

class DemoDataTest : public ::testing::Test {
  protected:
    void TearDown() override { MessageTableFree(); }
    ScratchDir dir;
};

TEST_F(DemoDataTest, LoadsWithTheClientConfiguration) {
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    EXPECT_STREQ(DemoDataError(), "");
    EXPECT_LE(dir.Read("Data/Message.txt").size(), kMessageBlockSize); // read whole
    dir.Enter();
    ASSERT_EQ(ConfigLoad(), 1u);

    EXPECT_STREQ(szGameTitle, MessageLine(1));
    EXPECT_NE(strstr(szGameTitle, "Orvane"), nullptr) << szGameTitle;
    EXPECT_STRNE(MessageLine(108), "");
    EXPECT_STRNE(MessageLine(108), MessageLine(1)); // the patcher's window is not ours

    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(szLoginServerIP[k], "127.0.0.1") << "login server " << k + 1;
        EXPECT_EQ(iLoginServerPort[k], kDemoLoginServerPort[k]) << "login server " << k + 1;
    }
    std::string version = dir.Read("Patch.ver");
    ASSERT_EQ(version.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(version[i]), kDemoVersion[i]);
    }
}

TEST_F(DemoDataTest, EveryCitedLineTakesItsArguments) {
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    dir.Enter();
    ASSERT_EQ(ConfigLoad(), 1u);

    bool helpText = false;
    for (const LineUse& use : kLineUses) {
        for (int n = use.first; n <= use.last; ++n) {
            SCOPED_TRACE("message line " + std::to_string(n));
            ASSERT_NE(dwMessageOffset[n], kNoMessageLine);
            const char* line = MessageLine(n);
            char out[1024];
            size_t shown = strlen(line);
            if (!use.kinds) {
                // Some of these lines reach a formatter and some are shown as they stand, so
                // a line that is right in both places holds no '%' at all.
                EXPECT_EQ(strchr(line, '%'), nullptr) << line;
                if (n >= 29 && n <= 92) {
                    helpText = helpText || *line;
                    continue;
                }
                EXPECT_STRNE(line, "");
            } else {
                // The checked formatter shows a line as it stands when its conversions do not
                // match the arguments, so a formatted line that differs proves they match.
                shown = static_cast<size_t>(FormatSample(out, sizeof out, line, use.kinds));
                EXPECT_STRNE(out, line) << "conversions do not match \"" << use.kinds << "\"";
            }
            if (use.maxBytes) {
                EXPECT_LE(shown, use.maxBytes);
            }
        }
    }
    EXPECT_TRUE(helpText);
}

TEST_F(DemoDataTest, EveryLineIsBig5) {
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    dir.Enter();
    ASSERT_EQ(ConfigLoad(), 1u);

    int wideLines = 0;
    for (int n = 1; n < kMessageEntries; ++n) {
        bool wide = false;
        EXPECT_TRUE(Big5Valid(MessageLine(n), &wide)) << "message line " << n;
        wideLines += wide;
    }
    EXPECT_GE(wideLines, 20); // the player-facing lines are Chinese
}

TEST_F(DemoDataTest, RewritesAndReportsFailures) {
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    std::string first = dir.Read("Data/Message.txt");
    dir.Write("IPData.ini", "stale");
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    EXPECT_EQ(dir.Read("Data/Message.txt"), first);
    EXPECT_NE(dir.Read("IPData.ini"), "stale");

    // A folder that cannot be made: its parent is a file.
    dir.Write("plain", "x");
    EXPECT_FALSE(DemoDataWrite(dir.File("plain/demo").c_str()));
    EXPECT_STRNE(DemoDataError(), "");
    EXPECT_FALSE(DemoDataWrite(""));
}

// Every texture of start-up and the login screens loads through the client's own cache,
// by the path and in the format the client uses, at the size the screens cut it by.
TEST_F(DemoDataTest, TexturesLoadWithTheClientTextureCache) {
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    dir.Enter();
    D3DTestDevice screen;
    ASSERT_TRUE(screen.Make(800, 600, D3DFMT_X8R8G8B8));
    pTextureCache = TextureCacheCreate(screen.dev);
    ASSERT_NE(pTextureCache, nullptr);
    struct Use {
        const char* name;
        DWORD format;
        DWORD width, height;
    };
    const Use uses[] = {
        {"Mouse", D3DFMT_A1R5G5B5, 256, 128},        {"SystemIme", D3DFMT_A1R5G5B5, 32, 32},
        {"InterFace", D3DFMT_A8R8G8B8, 1024, 1024},  {"Effect", D3DFMT_A8R8G8B8, 512, 512},
        {"brox", D3DFMT_A1R5G5B5, 512, 512},         {"LoginBG", D3DFMT_A8R8G8B8, 1024, 1024},
        {"LoginDialog", D3DFMT_A8R8G8B8, 512, 1024}, {"AllClass", D3DFMT_A8R8G8B8, 1024, 512},
        {"ExtEffect", D3DFMT_A8R8G8B8, 256, 256},    {"Item", D3DFMT_A1R5G5B5, 1024, 1024},
        {"Skill", D3DFMT_A1R5G5B5, 256, 512},
    };
    EXPECT_EQ(kDemoTextureCount, sizeof uses / sizeof uses[0] + 6); // and the loading pictures
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        const std::string path = std::string("Texture\\") + u.name + ".txb";
        const int slot = TextureCacheLoad(path.c_str(), u.format, TEXGROUP_RUN);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(pTextureCache->m_dwWidth[slot], u.width);
        EXPECT_EQ(pTextureCache->m_dwHeight[slot], u.height);
    }
    for (int k = 1; k <= 6; ++k) { // the loading pictures, one picked per map load
        const std::string path = "Texture\\Orvane_desktop0" + std::to_string(k) + ".txb";
        const int slot = TextureCacheLoad(path.c_str(), D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
        ASSERT_GE(slot, 0) << path;
        EXPECT_EQ(pTextureCache->m_dwWidth[slot], 1024u);
    }
    TextureCacheDelete(pTextureCache);
    pTextureCache = nullptr;
}

} // namespace
