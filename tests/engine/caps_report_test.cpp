// "D3DReport.txt": its structure and the flags of known capability sets, byte for byte.
#include "engine/d3d_display.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The Big5 texts the report's layout gives, as bytes.
const std::string kTitle =
    "DirectX 8 Device \xB8\xEA\xB0T\xA6^\xB6\xC7\xB3\xF8\xA7i:\n"; // ...資訊回傳報告:
const std::string kHal = "\xC3\xB8\xB9\xCF\xB8\xCB\xB8m  D3DDEVTYPE_HAL\n"; // 繪圖裝置
const std::string kAsTo = " \xA4\xE8\xAD\xB1:\n";                           // 方面:
const std::string kOther = "\xA8\xE4\xA5\xA6\xB8\xEA\xB0T:\n";              // 其它資訊:

// Heading order in the file. The whole-file test walks this list and expects every heading, even
// one with no flag set, so a section added, dropped or moved in the report has to change here too.
const char* const kSections[] = {"Caps",
                                 "PresentationIntervals",
                                 "CursorCaps",
                                 "DevCaps",
                                 "PrimitiveMiscCaps",
                                 "RasterCaps",
                                 "ZCmpCaps",
                                 "SrcBlendCaps",
                                 "DestBlendCaps",
                                 "ShadeCaps",
                                 "TextureCaps",
                                 "TextureFilterCaps",
                                 "TextureAddressCaps",
                                 "LineCaps",
                                 "FVFCaps",
                                 "TextureOpCaps",
                                 "VertexProcessingCaps"};

// A fixed set of limits whose printed form is kLimitLines, so the two must change together. Fields
// not assigned stay zero from the braces and are still expected as lines, such as MaxVolumeExtent
// 0 and ExtentsAdjust 0.000000.
D3DCAPS8 Limits() {
    D3DCAPS8 c{};
    c.MaxTextureWidth = 2048;
    c.MaxTextureHeight = 1024;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 2048;
    c.MaxAnisotropy = 1;
    // The float values here are all exactly representable, so six decimals print without rounding
    // noise: 1.0e10f gives 10000000000.000000 and -2048.5f gives -2048.500000.
    c.MaxVertexW = 1.0e10f;
    c.GuardBandLeft = -2048.5f;
    c.GuardBandTop = -2048.0f;
    c.GuardBandRight = 2047.0f;
    c.GuardBandBottom = 2047.25f;
    c.MaxTextureBlendStages = 2;
    c.MaxSimultaneousTextures = 2;
    c.MaxActiveLights = 8;
    c.MaxPointSize = 64.0f;
    c.MaxPrimitiveCount = 65535;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 256;
    // The version's low two bytes are printed as major and minor: 0x0101 gives 1.1 here, and
    // 0x0104 below gives 1.4. The upper half of the word does not show in the report.
    c.VertexShaderVersion = 0xFFFE0101u;
    c.MaxVertexShaderConst = 96;
    c.PixelShaderVersion = 0xFFFF0104u;
    return c;
}

// Names are padded so that each value starts after 35 characters: MaxTextureWidth has 15 letters
// and 20 spaces, MaxVertexBlendMatrixIndex 25 and 10.
const std::string kLimitLines = "MaxTextureWidth                    2048\n"
                                "MaxTextureHeight                   1024\n"
                                "MaxVolumeExtent                    0\n"
                                "MaxTextureRepeat                   8192\n"
                                "MaxTextureAspectRatio              2048\n"
                                "MaxAnisotropy                      1\n"
                                "MaxVertexW                         10000000000.000000\n"
                                "GuardBandLeft                      -2048.500000\n"
                                "GuardBandTop                       -2048.000000\n"
                                "GuardBandRight                     2047.000000\n"
                                "GuardBandBottom                    2047.250000\n"
                                "ExtentsAdjust                      0.000000\n"
                                "MaxTextureBlendStages              2\n"
                                "MaxSimultaneousTextures            2\n"
                                "MaxActiveLights                    8\n"
                                "MaxUserClipPlanes                  0\n"
                                "MaxVertexBlendMatrices             0\n"
                                "MaxVertexBlendMatrixIndex          0\n"
                                "MaxPointSize                       64.000000\n"
                                "MaxPrimitiveCount                  65535\n"
                                "MaxVertexIndex                     16777215\n"
                                "MaxStreams                         1\n"
                                "MaxStreamStride                    256\n"
                                "VertexShaderVersion                1.1\n"
                                "MaxVertexShaderConst               96\n"
                                "PixelShaderVersion                 1.4\n";

// Runs the writer without opening a device. The caps are assigned after the constructor, so they
// replace whatever it left in stCaps, and the file is read back from the scratch directory.
std::string Report(const D3DCAPS8& caps, ScratchDir& dir) {
    D3DDisplay display;
    D3DDisplayCtor(&display);
    display.stCaps = caps;
    D3DDisplayWriteReport(&display, (dir.path() + "/D3DReport.txt").c_str());
    return dir.Read("D3DReport.txt");
}

// The lines of one section, its heading excepted, up to its blank line.
std::vector<std::string> SectionLines(const std::string& report, const std::string& field) {
    std::istringstream in(report);
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // The order of the three checks matters. The blank line ends the section before it can be
        // collected, and the heading is tested last, so it switches collecting on without being
        // collected itself. A missing heading and an empty section both give an empty list.
        if (inside && line.empty()) break;
        if (inside) lines.push_back(line);
        // The whole line is compared, with the newline that getline removed put back, so asking
        // for "Caps" does not stop at "CursorCaps" or "DevCaps".
        if (line + "\n" == field + kAsTo) inside = true;
    }
    return lines;
}

} // namespace

// Only flags whose explanations the layout gives: the whole file is known.
TEST(CapsReport, KnownCapsGiveTheWholeFileByteForByte) {
    ScratchDir dir;
    D3DCAPS8 c = Limits();
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps = D3DCAPS_READ_SCANLINE;
    // Two flags in one section, of which only the first has an explanation line, so the expected
    // text below goes straight from the second name to the blank line.
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.CursorCaps = D3DCURSORCAPS_COLOR | D3DCURSORCAPS_LOWRES;
    c.DevCaps = D3DDEVCAPS_DRAWPRIMITIVES2;
    c.RasterCaps = D3DPRASTERCAPS_DITHER;
    c.ZCmpCaps = D3DPCMPCAPS_ALWAYS;
    c.AlphaCmpCaps = 0xFF; // not a section of the report
    // Title and device line carry their own newline; the extra one after each makes a blank line.
    std::string want = kTitle + "\n" + kHal + "\n";
    for (const char* s : kSections) {
        want += s + kAsTo;
        // A std::string copy makes the comparisons below compare text rather than pointers.
        const std::string f = s;
        if (f == "Caps")
            want += "  D3DCAPS_READ_SCANLINE\n"
                    "    \xB5w\xC5\xE9\xA5i\xA5H\xA6^\xB6\xC7\xB1\xBD\xB4y\xBDu\xA6\xEC\xB8m.\n";
        if (f == "PresentationIntervals")
            want += "  D3DPRESENT_INTERVAL_IMMEDIATE\n"
                    "    \xA4\xE4\xB4\xA9\xA5\xDF\xA7Y\xC2\xBD\xC2\xE0\xAD\xB6\xAD\xB1\n"
                    "  D3DPRESENT_INTERVAL_ONE\n";
        if (f == "CursorCaps")
            want += "  D3DCURSORCAPS_COLOR\n"
                    "    \xA4\xE4\xB4\xA9\xA5\xFE\xB1m\xB7\xC6\xB9\xAB\xB9"
                    "C\xBC\xD0\xA9\xF3\xB0\xAA\xB8\xD1\xAAR\xAB\xD7\xBC\xD2\xA6\xA1\n"
                    "  D3DCURSORCAPS_LOWRES\n"
                    "    \xA4\xE4\xB4\xA9\xA5\xFE\xB1m\xB7\xC6\xB9\xAB\xB9"
                    "C\xBC\xD0\xA9\xF3\xB0\xAA\xB8\xD1\xAAR\xAB\xD7\xBC\xD2\xA6\xA1\xA4\xCE\xA7"
                    "C\xB8\xD1\xAAR\xAB\xD7\xBC\xD2\xA6\xA1\n";
        if (f == "DevCaps")
            want += "  D3DDEVCAPS_DRAWPRIMITIVES2\n    \xA4\xE4\xB4\xA9 DrawPrimitives2.\n";
        if (f == "RasterCaps")
            want += "  D3DPRASTERCAPS_DITHER\n    \xA4\xE4\xB4\xA9\xA7\xDD\xA6\xE2.\n";
        if (f == "ZCmpCaps") want += "  D3DPCMPCAPS_ALWAYS\n    Always pass the z-test.\n";
        // Added for every section, with or without flags. This blank line is also what
        // SectionLines stops at.
        want += "\n";
    }
    want += kOther + "\n" + kLimitLines;
    EXPECT_EQ(Report(c, dir), want);
}

TEST(CapsReport, FlagsInTheirOrderEachTestedInItsOwnField) {
    ScratchDir dir;
    D3DCAPS8 c = Limits();
    c.DeviceType = static_cast<D3DDEVTYPE>(5); // no device line for an unknown type
    c.DevCaps = D3DDEVCAPS_RTPATCHHANDLEZERO;
    // Sets all eight comparison flags at once, so the order of their names can be checked below.
    c.ZCmpCaps = 0xFF;
    c.SrcBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_BOTHINVSRCALPHA;
    c.FVFCaps = 2; // two coordinate sets: the count mask is "set"
    const std::string r = Report(c, dir);
    // The 2 counts the newlines after the title and the 4 the letters of "Caps". With a device
    // line in between, as for D3DDEVTYPE_HAL, this would not match.
    EXPECT_EQ(r.substr(0, kTitle.size() + 2 + 4), kTitle + "\n\nCaps");
    const std::vector<std::string> dev = SectionLines(r, "DevCaps");
    ASSERT_EQ(dev.size(), 6u); // the name and five lines of explanation
    EXPECT_EQ(dev[0], "  D3DDEVCAPS_RTPATCHHANDLEZERO");
    for (size_t i = 1; i < dev.size(); ++i)
        EXPECT_EQ(dev[i].substr(0, 4), "    ");
    std::vector<std::string> names;
    // Names are indented by two spaces and explanations by four, so the prefix "  D3D" picks out
    // the names; substr(2) then drops the indent.
    for (const std::string& l : SectionLines(r, "ZCmpCaps"))
        if (l.rfind("  D3D", 0) == 0) names.push_back(l.substr(2));
    // The order is alphabetical, not that of the bits: D3DPCMPCAPS_NEVER is the lowest bit but
    // comes seventh.
    EXPECT_EQ(names, (std::vector<std::string>{"D3DPCMPCAPS_ALWAYS", "D3DPCMPCAPS_EQUAL",
                                               "D3DPCMPCAPS_GREATER", "D3DPCMPCAPS_GREATEREQUAL",
                                               "D3DPCMPCAPS_LESS", "D3DPCMPCAPS_LESSEQUAL",
                                               "D3DPCMPCAPS_NEVER", "D3DPCMPCAPS_NOTEQUAL"}));
    const std::vector<std::string> src = SectionLines(r, "SrcBlendCaps");
    // Two flags, each a name followed by one line of explanation, which puts the second name at
    // index 2.
    ASSERT_EQ(src.size(), 4u);
    EXPECT_EQ(src[0], "  D3DPBLENDCAPS_BOTHINVSRCALPHA");
    EXPECT_EQ(src[2], "  D3DPBLENDCAPS_ZERO");
    EXPECT_TRUE(SectionLines(r, "DestBlendCaps").empty());
    EXPECT_TRUE(SectionLines(r, "CursorCaps").empty());
    // at(0) throws if the section is empty, so a missing flag fails this test instead of reading
    // past the end of the vector.
    EXPECT_EQ(SectionLines(r, "FVFCaps").at(0), "  D3DFVFCAPS_TEXCOORDCOUNTMASK");
    EXPECT_EQ(r.substr(r.size() - kLimitLines.size()), kLimitLines);
}

// The subdirectory "missing" is never made, so the file cannot be opened. The writer has to return
// normally and must not create the directory to get its file.
TEST(CapsReport, NoFileWhenItCannotBeCreated) {
    ScratchDir dir;
    D3DDisplay display;
    D3DDisplayCtor(&display);
    D3DDisplayWriteReport(&display, (dir.path() + "/missing/D3DReport.txt").c_str());
    EXPECT_FALSE(dir.Exists("missing/D3DReport.txt"));
}
