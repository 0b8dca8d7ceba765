// The device capability report, "D3DReport.txt": the device type, every capability flag
// that is set with its explanation, and the numeric limits. Its headings and many of the
// explanations are Big5 text, kept here as bytes (their meaning is in the comment above
// each); the file is written in text mode like the rest of the program's reports.
#include "engine/d3d_display.h"

#include "platform/win.h"

#include <cstdio>

namespace {

// Turns an already filled D3DCAPS8 into a readable text file, mostly by walking tables.
// D3DDisplayWriteReport is the entry point: for each CapsSection it reads one DWORD field, tests
// it against that section's CapsFlag rows and prints the name and explanation of the rows that
// match. The numeric limits follow through three small formatting helpers. The tables are constant
// and the only input is the display's stCaps, which must be filled before the call, since nothing
// here asks the device. Reporting one more flag takes a new row; one more bit field takes a table
// and a section.
struct CapsFlag {
    // Tested with a plain AND, so a row matches when the field shares at least one bit with it. A
    // constant of value 0 could never match and has no use as a row.
    DWORD bit;
    // Printed after two blanks, so that names stand between the unindented section heading and the
    // explanation lines, which are indented by four.
    const char* name;
    // Written in one piece exactly as stored. The printing loop adds neither indent nor line end,
    // so a text of several lines has to carry the four blanks and the "\n" of each line itself.
    const char* text; // explanation lines, each indented by four blanks and ended by "\n"
};

// Ties a heading to one bit field and to the rows that explain it. Because the field is named by a
// pointer to member, a single loop can serve every section, and two sections may share one flag
// table.
struct CapsSection {
    const char* heading; // "<field> <Big5 for 'as to'>:\n"
    // Selects which member of D3DCAPS8 to read, without needing a D3DCAPS8 object until the report
    // is written. The type admits only DWORD members; the float limits cannot be described this
    // way and are written by direct calls.
    DWORD D3DCAPS8::*field;
    // Points at one of the constant arrays in this file, which live as long as the program;
    // nothing is owned or freed.
    const CapsFlag* flags;
    // The number of rows behind flags. It has to be stored, because a pointer no longer knows the
    // length of its array.
    size_t count;
};

// An array even with a single row, so that it goes through the same loop and the same sizeof count
// as the longer tables.
const CapsFlag kCapsFlags[] = {
    // 硬體可以回傳掃描線位置.
    {D3DCAPS_READ_SCANLINE, "D3DCAPS_READ_SCANLINE",
     "    \xB5w\xC5\xE9\xA5i\xA5H\xA6^\xB6\xC7\xB1\xBD\xB4y\xBDu\xA6\xEC\xB8m.\n"},
};
// Some literals are cut in the middle of a character on purpose. A \x escape takes in every hex
// digit that follows, so an \xA8 followed directly by the letter C would be read as one escape
// that is too large for a char; closing the quotes between them ends the escape. Keep such cuts
// when editing. A following letter that is no hex digit, like the w in \xB5w, needs no cut.
// D3DPRESENT_INTERVAL_DEFAULT is 0 and so could not be reported by a row here.
const CapsFlag kPresentationIntervalsFlags[] = {
    // 支援立即翻轉頁面
    {D3DPRESENT_INTERVAL_IMMEDIATE, "D3DPRESENT_INTERVAL_IMMEDIATE",
     "    \xA4\xE4\xB4\xA9\xA5\xDF\xA7Y\xC2\xBD\xC2\xE0\xAD\xB6\xAD\xB1\n"},
    {D3DPRESENT_INTERVAL_ONE, "D3DPRESENT_INTERVAL_ONE", ""},
    // 支援每兩次垂直掃描翻轉一次頁面
    {D3DPRESENT_INTERVAL_TWO, "D3DPRESENT_INTERVAL_TWO",
     "    \xA4\xE4\xB4\xA9\xA8"
     "C\xA8\xE2\xA6\xB8\xAB\xAB\xAA\xBD\xB1\xBD\xB4y\xC2\xBD\xC2\xE0\xA4@"
     "\xA6\xB8\xAD\xB6\xAD\xB1\n"},
    // 支援每三次垂直掃描翻轉一次頁面
    {D3DPRESENT_INTERVAL_THREE, "D3DPRESENT_INTERVAL_THREE",
     "    \xA4\xE4\xB4\xA9\xA8"
     "C\xA4T\xA6\xB8\xAB\xAB\xAA\xBD\xB1\xBD\xB4y\xC2\xBD\xC2\xE0\xA4@\xA6\xB8\xAD\xB6\xAD\xB1\n"},
    // 支援每四次垂直掃描翻轉一次頁面
    {D3DPRESENT_INTERVAL_FOUR, "D3DPRESENT_INTERVAL_FOUR",
     "    \xA4\xE4\xB4\xA9\xA8"
     "C\xA5|\xA6\xB8\xAB\xAB\xAA\xBD\xB1\xBD\xB4y\xC2\xBD\xC2\xE0\xA4@\xA6\xB8\xAD\xB6\xAD\xB1\n"},
};
// The two bits are tested independently: a field of 3 prints both rows, a field of 1 only
// D3DCURSORCAPS_COLOR.
const CapsFlag kCursorCapsFlags[] = {
    // 支援全彩滑鼠遊標於高解析度模式
    {D3DCURSORCAPS_COLOR, "D3DCURSORCAPS_COLOR",
     "    \xA4\xE4\xB4\xA9\xA5\xFE\xB1m\xB7\xC6\xB9\xAB\xB9"
     "C\xBC\xD0\xA9\xF3\xB0\xAA\xB8\xD1\xAAR\xAB\xD7\xBC\xD2\xA6\xA1\n"},
    // 支援全彩滑鼠遊標於高解析度模式及低解析度模式
    {D3DCURSORCAPS_LOWRES, "D3DCURSORCAPS_LOWRES",
     "    \xA4\xE4\xB4\xA9\xA5\xFE\xB1m\xB7\xC6\xB9\xAB\xB9"
     "C\xBC\xD0\xA9\xF3\xB0\xAA\xB8\xD1\xAAR\xAB\xD7\xBC\xD2\xA6\xA1\xA4\xCE\xA7"
     "C\xB8\xD1\xAAR\xAB\xD7\xBC\xD2\xA6\xA1\n"},
};
// Rows come out in table order, not in bit order. These are sorted by name, so
// D3DDEVCAPS_CANBLTSYSTONONLOCAL (0x20000) is printed before D3DDEVCAPS_EXECUTESYSTEMMEMORY
// (0x10). The text of D3DDEVCAPS_RTPATCHHANDLEZERO shows the form for several lines: each "\n" but
// the last is followed by the next line's four blanks.
const CapsFlag kDevCapsFlags[] = {
    // 支援從系統記憶體到非本地顯示記憶體的區塊轉移.
    {D3DDEVCAPS_CANBLTSYSTONONLOCAL, "D3DDEVCAPS_CANBLTSYSTONONLOCAL",
     "    \xA4\xE4\xB4\xA9\xB1q\xA8t\xB2\xCE\xB0O\xBE\xD0\xC5\xE9\xA8\xEC\xAB"
     "D\xA5\xBB\xA6"
     "a\xC5\xE3\xA5\xDC\xB0O\xBE\xD0\xC5\xE9\xAA\xBA\xB0\xCF\xB6\xF4\xC2\xE0\xB2\xBE.\n"},
    // 翻轉頁面後可以立即繼續繪圖.
    {D3DDEVCAPS_CANRENDERAFTERFLIP, "D3DDEVCAPS_CANRENDERAFTERFLIP",
     "    "
     "\xC2\xBD\xC2\xE0\xAD\xB6\xAD\xB1\xAB\xE1\xA5i\xA5H\xA5\xDF\xA7Y\xC4~\xC4\xF2\xC3\xB8\xB9\xCF."
     "\n"},
    // 支援 DrawPrimitives2.
    {D3DDEVCAPS_DRAWPRIMITIVES2, "D3DDEVCAPS_DRAWPRIMITIVES2",
     "    \xA4\xE4\xB4\xA9 DrawPrimitives2.\n"},
    // 支援 DrawPrimitives2Ex.
    {D3DDEVCAPS_DRAWPRIMITIVES2EX, "D3DDEVCAPS_DRAWPRIMITIVES2EX",
     "    \xA4\xE4\xB4\xA9 DrawPrimitives2Ex.\n"},
    // 支援已轉換及照明的頂點繪圖.
    {D3DDEVCAPS_DRAWPRIMTLVERTEX, "D3DDEVCAPS_DRAWPRIMTLVERTEX",
     "    "
     "\xA4\xE4\xB4\xA9\xA4w\xC2\xE0\xB4\xAB\xA4\xCE\xB7\xD3\xA9\xFA\xAA\xBA\xB3\xBB\xC2I\xC3\xB8"
     "\xB9\xCF.\n"},
    // 可以使用系統記憶體中的執行緩衝區.
    {D3DDEVCAPS_EXECUTESYSTEMMEMORY, "D3DDEVCAPS_EXECUTESYSTEMMEMORY",
     "    "
     "\xA5i\xA5H\xA8\xCF\xA5\xCE\xA8t\xB2\xCE\xB0O\xBE\xD0\xC5\xE9\xA4\xA4\xAA\xBA\xB0\xF5\xA6\xE6"
     "\xBDw\xBD\xC4\xB0\xCF.\n"},
    // 可以使用顯示記憶體中的執行緩衝區.
    {D3DDEVCAPS_EXECUTEVIDEOMEMORY, "D3DDEVCAPS_EXECUTEVIDEOMEMORY",
     "    "
     "\xA5i\xA5H\xA8\xCF\xA5\xCE\xC5\xE3\xA5\xDC\xB0O\xBE\xD0\xC5\xE9\xA4\xA4\xAA\xBA\xB0\xF5\xA6"
     "\xE6\xBDw\xBD\xC4\xB0\xCF.\n"},
    // 硬體加速掃描轉換.
    {D3DDEVCAPS_HWRASTERIZATION, "D3DDEVCAPS_HWRASTERIZATION",
     "    \xB5w\xC5\xE9\xA5[\xB3t\xB1\xBD\xB4y\xC2\xE0\xB4\xAB.\n"},
    // 硬體支援座標轉換及照明.
    {D3DDEVCAPS_HWTRANSFORMANDLIGHT, "D3DDEVCAPS_HWTRANSFORMANDLIGHT",
     "    \xB5w\xC5\xE9\xA4\xE4\xB4\xA9\xAEy\xBC\xD0\xC2\xE0\xB4\xAB\xA4\xCE\xB7\xD3\xA9\xFA.\n"},
    // 支援 N 面片.
    {D3DDEVCAPS_NPATCHES, "D3DDEVCAPS_NPATCHES", "    \xA4\xE4\xB4\xA9 N \xAD\xB1\xA4\xF9.\n"},
    // 支援純裝置模式.
    {D3DDEVCAPS_PUREDEVICE, "D3DDEVCAPS_PUREDEVICE",
     "    \xA4\xE4\xB4\xA9\xAF\xC2\xB8\xCB\xB8m\xBC\xD2\xA6\xA1.\n"},
    // 支援五次貝茲及 B 樣條曲面.
    {D3DDEVCAPS_QUINTICRTPATCHES, "D3DDEVCAPS_QUINTICRTPATCHES",
     "    \xA4\xE4\xB4\xA9\xA4\xAD\xA6\xB8\xA8\xA9\xAF\xF7\xA4\xCE B "
     "\xBC\xCB\xB1\xF8\xA6\xB1\xAD\xB1.\n"},
    // 支援矩形及三角形面片.
    {D3DDEVCAPS_RTPATCHES, "D3DDEVCAPS_RTPATCHES",
     "    \xA4\xE4\xB4\xA9\xAFx\xA7\xCE\xA4\xCE\xA4T\xA8\xA4\xA7\xCE\xAD\xB1\xA4\xF9.\n"},
    // 可以用代碼 0 繪製矩形及三角形面片, / 不必先以 DrawRectPatch 或 DrawTriPatch / 建立快取. /
    // 高階曲面每次繪製時都會重新計算, / 速度可能較慢.
    {D3DDEVCAPS_RTPATCHHANDLEZERO, "D3DDEVCAPS_RTPATCHHANDLEZERO",
     "    \xA5i\xA5H\xA5\xCE\xA5N\xBDX 0 "
     "\xC3\xB8\xBBs\xAFx\xA7\xCE\xA4\xCE\xA4T\xA8\xA4\xA7\xCE\xAD\xB1\xA4\xF9,\n    "
     "\xA4\xA3\xA5\xB2\xA5\xFD\xA5H DrawRectPatch \xA9\xCE DrawTriPatch\n    "
     "\xAB\xD8\xA5\xDF\xA7\xD6\xA8\xFA.\n    \xB0\xAA\xB6\xA5\xA6\xB1\xAD\xB1\xA8"
     "C\xA6\xB8\xC3\xB8\xBBs\xAE\xC9\xB3\xA3\xB7|\xAD\xAB\xB7s\xADp\xBA\xE2,\n    "
     "\xB3t\xAB\xD7\xA5i\xAF\xE0\xB8\xFB\xBA"
     "C.\n"},
    // 不同的貼圖階段使用各自的貼圖記憶體.
    {D3DDEVCAPS_SEPARATETEXTUREMEMORIES, "D3DDEVCAPS_SEPARATETEXTUREMEMORIES",
     "    "
     "\xA4\xA3\xA6P\xAA\xBA\xB6K\xB9\xCF\xB6\xA5\xACq\xA8\xCF\xA5\xCE\xA6U\xA6\xDB\xAA\xBA\xB6K\xB9"
     "\xCF\xB0O\xBE\xD0\xC5\xE9.\n"},
    // 可以使用非本地顯示記憶體中的貼圖.
    {D3DDEVCAPS_TEXTURENONLOCALVIDMEM, "D3DDEVCAPS_TEXTURENONLOCALVIDMEM",
     "    \xA5i\xA5H\xA8\xCF\xA5\xCE\xAB"
     "D\xA5\xBB\xA6"
     "a\xC5\xE3\xA5\xDC\xB0O\xBE\xD0\xC5\xE9\xA4\xA4\xAA\xBA\xB6K\xB9\xCF.\n"},
    // 可以使用系統記憶體中的貼圖.
    {D3DDEVCAPS_TEXTURESYSTEMMEMORY, "D3DDEVCAPS_TEXTURESYSTEMMEMORY",
     "    "
     "\xA5i\xA5H\xA8\xCF\xA5\xCE\xA8t\xB2\xCE\xB0O\xBE\xD0\xC5\xE9\xA4\xA4\xAA\xBA\xB6K\xB9\xCF."
     "\n"},
    // 可以使用顯示記憶體中的貼圖.
    {D3DDEVCAPS_TEXTUREVIDEOMEMORY, "D3DDEVCAPS_TEXTUREVIDEOMEMORY",
     "    "
     "\xA5i\xA5H\xA8\xCF\xA5\xCE\xC5\xE3\xA5\xDC\xB0O\xBE\xD0\xC5\xE9\xA4\xA4\xAA\xBA\xB6K\xB9\xCF."
     "\n"},
    // 可以使用系統記憶體中的已轉換頂點緩衝區.
    {D3DDEVCAPS_TLVERTEXSYSTEMMEMORY, "D3DDEVCAPS_TLVERTEXSYSTEMMEMORY",
     "    "
     "\xA5i\xA5H\xA8\xCF\xA5\xCE\xA8t\xB2\xCE\xB0O\xBE\xD0\xC5\xE9\xA4\xA4\xAA\xBA\xA4w\xC2\xE0\xB4"
     "\xAB\xB3\xBB\xC2I\xBDw\xBD\xC4\xB0\xCF.\n"},
    // 可以使用顯示記憶體中的已轉換頂點緩衝區.
    {D3DDEVCAPS_TLVERTEXVIDEOMEMORY, "D3DDEVCAPS_TLVERTEXVIDEOMEMORY",
     "    "
     "\xA5i\xA5H\xA8\xCF\xA5\xCE\xC5\xE3\xA5\xDC\xB0O\xBE\xD0\xC5\xE9\xA4\xA4\xAA\xBA\xA4w\xC2\xE0"
     "\xB4\xAB\xB3\xBB\xC2I\xBDw\xBD\xC4\xB0\xCF.\n"},
};
// Follows the order of the bit values rather than the alphabet. A field of 0x72, for example,
// holds 0x02, 0x10, 0x20 and 0x40 and prints MASKZ, CULLNONE, CULLCW and CULLCCW, in that order.
const CapsFlag kPrimitiveMiscCapsFlags[] = {
    // 可以關閉深度緩衝區的寫入.
    {D3DPMISCCAPS_MASKZ, "D3DPMISCCAPS_MASKZ",
     "    \xA5i\xA5H\xC3\xF6\xB3\xAC\xB2`\xAB\xD7\xBDw\xBD\xC4\xB0\xCF\xAA\xBA\xBCg\xA4J.\n"},
    // 可以不剔除任何三角形.
    {D3DPMISCCAPS_CULLNONE, "D3DPMISCCAPS_CULLNONE",
     "    \xA5i\xA5H\xA4\xA3\xAD\xE7\xB0\xA3\xA5\xF4\xA6\xF3\xA4T\xA8\xA4\xA7\xCE.\n"},
    // 支援剔除順時針方向的三角形.
    {D3DPMISCCAPS_CULLCW, "D3DPMISCCAPS_CULLCW",
     "    "
     "\xA4\xE4\xB4\xA9\xAD\xE7\xB0\xA3\xB6\xB6\xAE\xC9\xB0w\xA4\xE8\xA6V\xAA\xBA\xA4T\xA8\xA4\xA7"
     "\xCE.\n"},
    // 支援剔除逆時針方向的三角形.
    {D3DPMISCCAPS_CULLCCW, "D3DPMISCCAPS_CULLCCW",
     "    \xA4\xE4\xB4\xA9\xAD\xE7\xB0\xA3\xB0"
     "f\xAE\xC9\xB0w\xA4\xE8\xA6V\xAA\xBA\xA4T\xA8\xA4\xA7\xCE.\n"},
    // 支援分別關閉各色彩頻道的寫入.
    {D3DPMISCCAPS_COLORWRITEENABLE, "D3DPMISCCAPS_COLORWRITEENABLE",
     "    \xA4\xE4\xB4\xA9\xA4\xC0\xA7O\xC3\xF6\xB3\xAC\xA6U\xA6\xE2\xB1m\xC0W\xB9"
     "D\xAA\xBA\xBCg\xA4J.\n"},
    // 縮放的點依其大小正確裁切.
    {D3DPMISCCAPS_CLIPPLANESCALEDPOINTS, "D3DPMISCCAPS_CLIPPLANESCALEDPOINTS",
     "    \xC1Y\xA9\xF1\xAA\xBA\xC2I\xA8\xCC\xA8\xE4\xA4j\xA4p\xA5\xBF\xBDT\xB5\xF4\xA4\xC1.\n"},
    // 會裁切已轉換的頂點.
    {D3DPMISCCAPS_CLIPTLVERTS, "D3DPMISCCAPS_CLIPTLVERTS",
     "    \xB7|\xB5\xF4\xA4\xC1\xA4w\xC2\xE0\xB4\xAB\xAA\xBA\xB3\xBB\xC2I.\n"},
    // 支援暫存暫存器 D3DTA_TEMP.
    {D3DPMISCCAPS_TSSARGTEMP, "D3DPMISCCAPS_TSSARGTEMP",
     "    \xA4\xE4\xB4\xA9\xBC\xC8\xA6s\xBC\xC8\xA6s\xBE\xB9 D3DTA_TEMP.\n"},
    // 支援 D3DRS_BLENDOP 混色運算.
    {D3DPMISCCAPS_BLENDOP, "D3DPMISCCAPS_BLENDOP",
     "    \xA4\xE4\xB4\xA9 D3DRS_BLENDOP \xB2V\xA6\xE2\xB9"
     "B\xBA\xE2.\n"},
};
// The several kinds of fog have a bit each and may be reported side by side. A field of 0x190 is
// 0x100 + 0x80 + 0x10 and prints FOGTABLE, FOGVERTEX and ZTEST, following the rows and not the
// bits.
const CapsFlag kRasterCapsFlags[] = {
    // 支援異向性過濾.
    {D3DPRASTERCAPS_ANISOTROPY, "D3DPRASTERCAPS_ANISOTROPY",
     "    \xA4\xE4\xB4\xA9\xB2\xA7\xA6V\xA9\xCA\xB9L\xC2o.\n"},
    // 色彩以透視校正內插.
    {D3DPRASTERCAPS_COLORPERSPECTIVE, "D3DPRASTERCAPS_COLORPERSPECTIVE",
     "    \xA6\xE2\xB1m\xA5H\xB3z\xB5\xF8\xAE\xD5\xA5\xBF\xA4\xBA\xB4\xA1.\n"},
    // 支援抖色.
    {D3DPRASTERCAPS_DITHER, "D3DPRASTERCAPS_DITHER", "    \xA4\xE4\xB4\xA9\xA7\xDD\xA6\xE2.\n"},
    // 支援以距離計算霧化.
    {D3DPRASTERCAPS_FOGRANGE, "D3DPRASTERCAPS_FOGRANGE",
     "    \xA4\xE4\xB4\xA9\xA5H\xB6Z\xC2\xF7\xADp\xBA\xE2\xC3\xFA\xA4\xC6.\n"},
    // 支援查表的像素霧化.
    {D3DPRASTERCAPS_FOGTABLE, "D3DPRASTERCAPS_FOGTABLE",
     "    \xA4\xE4\xB4\xA9\xAC"
     "d\xAA\xED\xAA\xBA\xB9\xB3\xAF\xC0\xC3\xFA\xA4\xC6.\n"},
    // 支援頂點霧化.
    {D3DPRASTERCAPS_FOGVERTEX, "D3DPRASTERCAPS_FOGVERTEX",
     "    \xA4\xE4\xB4\xA9\xB3\xBB\xC2I\xC3\xFA\xA4\xC6.\n"},
    // 支援 MIP 細節層級偏移.
    {D3DPRASTERCAPS_MIPMAPLODBIAS, "D3DPRASTERCAPS_MIPMAPLODBIAS",
     "    \xA4\xE4\xB4\xA9 MIP \xB2\xD3\xB8`\xBCh\xAF\xC5\xB0\xBE\xB2\xBE.\n"},
    // 支援 W 緩衝區.
    {D3DPRASTERCAPS_WBUFFER, "D3DPRASTERCAPS_WBUFFER",
     "    \xA4\xE4\xB4\xA9 W \xBDw\xBD\xC4\xB0\xCF.\n"},
    // 支援以 W 值計算的像素霧化.
    {D3DPRASTERCAPS_WFOG, "D3DPRASTERCAPS_WFOG",
     "    \xA4\xE4\xB4\xA9\xA5H W "
     "\xAD\xC8\xADp\xBA\xE2\xAA\xBA\xB9\xB3\xAF\xC0\xC3\xFA\xA4\xC6.\n"},
    // 不需要深度緩衝區即可消除隱藏面.
    {D3DPRASTERCAPS_ZBUFFERLESSHSR, "D3DPRASTERCAPS_ZBUFFERLESSHSR",
     "    "
     "\xA4\xA3\xBB\xDD\xADn\xB2`"
     "\xAB\xD7\xBDw\xBD\xC4\xB0\xCF\xA7Y\xA5i\xAE\xF8\xB0\xA3\xC1\xF4\xC2\xC3\xAD\xB1.\n"},
    // 支援以 Z 值計算的霧化.
    {D3DPRASTERCAPS_ZFOG, "D3DPRASTERCAPS_ZFOG",
     "    \xA4\xE4\xB4\xA9\xA5H Z \xAD\xC8\xADp\xBA\xE2\xAA\xBA\xC3\xFA\xA4\xC6.\n"},
    // 支援深度測試.
    {D3DPRASTERCAPS_ZTEST, "D3DPRASTERCAPS_ZTEST",
     "    \xA4\xE4\xB4\xA9\xB2`\xAB\xD7\xB4\xFA\xB8\xD5.\n"},
};
// Each bit says that a comparison can be chosen, not that it is in use, so ALWAYS and NEVER
// appearing together is no contradiction; a field of 0xFF prints all eight rows. Direct3D uses the
// same D3DPCMPCAPS bits for the alpha test, but these texts speak of z and suit only the ZCmpCaps
// section.
const CapsFlag kZCmpCapsFlags[] = {
    {D3DPCMPCAPS_ALWAYS, "D3DPCMPCAPS_ALWAYS", "    Always pass the z-test.\n"},
    {D3DPCMPCAPS_EQUAL, "D3DPCMPCAPS_EQUAL",
     "    Pass the z-test if the new z equals the current z.\n"},
    {D3DPCMPCAPS_GREATER, "D3DPCMPCAPS_GREATER",
     "    Pass the z-test if the new z is greater than the current z.\n"},
    {D3DPCMPCAPS_GREATEREQUAL, "D3DPCMPCAPS_GREATEREQUAL",
     "    Pass the z-test if the new z is greater than or equal to the current z.\n"},
    {D3DPCMPCAPS_LESS, "D3DPCMPCAPS_LESS",
     "    Pass the z-test if the new z is less than the current z.\n"},
    {D3DPCMPCAPS_LESSEQUAL, "D3DPCMPCAPS_LESSEQUAL",
     "    Pass the z-test if the new z is less than or equal to the current z.\n"},
    {D3DPCMPCAPS_NEVER, "D3DPCMPCAPS_NEVER", "    Always fail the z-test.\n"},
    {D3DPCMPCAPS_NOTEQUAL, "D3DPCMPCAPS_NOTEQUAL",
     "    Pass the z-test if the new z does not equal the current z.\n"},
};
// Neighbouring literals are joined when the program is compiled, so an indent standing alone in
// its own pair of quotes still belongs to the text after it, and the lone ".\n" ends the same
// line. No comma may slip in between the pieces, or they would become separate initialisers.
const CapsFlag kShadeCapsFlags[] = {
    // 支援高洛德著色的透明度內插.
    {D3DPSHADECAPS_ALPHAGOURAUDBLEND, "D3DPSHADECAPS_ALPHAGOURAUDBLEND",
     "    "
     "\xA4\xE4\xB4\xA9\xB0\xAA\xAC\xA5\xBCw\xB5\xDB\xA6\xE2\xAA\xBA\xB3z\xA9\xFA\xAB\xD7\xA4\xBA"
     "\xB4\xA1.\n"},
    // 支援高洛德著色的 RGB 色彩內插.
    {D3DPSHADECAPS_COLORGOURAUDRGB, "D3DPSHADECAPS_COLORGOURAUDRGB",
     "    \xA4\xE4\xB4\xA9\xB0\xAA\xAC\xA5\xBCw\xB5\xDB\xA6\xE2\xAA\xBA RGB "
     "\xA6\xE2\xB1m\xA4\xBA\xB4\xA1.\n"},
    // 支援高洛德著色的霧化內插.
    {D3DPSHADECAPS_FOGGOURAUD, "D3DPSHADECAPS_FOGGOURAUD",
     "    "
     "\xA4\xE4\xB4\xA9\xB0\xAA\xAC\xA5\xBCw\xB5\xDB\xA6\xE2\xAA\xBA\xC3\xFA\xA4\xC6\xA4\xBA\xB4\xA1"
     ".\n"},
    // 支援高洛德著色的反光色彩內插.
    {D3DPSHADECAPS_SPECULARGOURAUDRGB, "D3DPSHADECAPS_SPECULARGOURAUDRGB",
     "    "
     "\xA4\xE4\xB4\xA9\xB0\xAA\xAC\xA5\xBCw\xB5\xDB\xA6\xE2\xAA\xBA\xA4\xCF\xA5\xFA\xA6\xE2\xB1m"
     "\xA4\xBA\xB4\xA1.\n"},
};
// Not every line printed from this table is an ability. POW2, SQUAREONLY, CUBEMAP_POW2 and
// VOLUMEMAP_POW2 are restrictions on the texture sizes a device accepts, so a longer list does not
// mean a more capable device. NONPOW2CONDITIONAL has to be read together with POW2: with both set,
// other sizes work only under the conditions Direct3D lays down.
const CapsFlag kTextureCapsFlags[] = {
    // 支援貼圖像素的透明度.
    {D3DPTEXTURECAPS_ALPHA, "D3DPTEXTURECAPS_ALPHA",
     "    \xA4\xE4\xB4\xA9\xB6K\xB9\xCF\xB9\xB3\xAF\xC0\xAA\xBA\xB3z\xA9\xFA\xAB\xD7.\n"},
    // 支援調色盤中的透明度.
    {D3DPTEXTURECAPS_ALPHAPALETTE, "D3DPTEXTURECAPS_ALPHAPALETTE",
     "    \xA4\xE4\xB4\xA9\xBD\xD5\xA6\xE2\xBDL\xA4\xA4\xAA\xBA\xB3z\xA9\xFA\xAB\xD7.\n"},
    // 支援立方體貼圖.
    {D3DPTEXTURECAPS_CUBEMAP, "D3DPTEXTURECAPS_CUBEMAP",
     "    \xA4\xE4\xB4\xA9\xA5\xDF\xA4\xE8\xC5\xE9\xB6K\xB9\xCF.\n"},
    // 立方體貼圖的大小必須是 2 的次方.
    {D3DPTEXTURECAPS_CUBEMAP_POW2, "D3DPTEXTURECAPS_CUBEMAP_POW2",
     "    \xA5\xDF\xA4\xE8\xC5\xE9\xB6K\xB9\xCF\xAA\xBA\xA4j\xA4p\xA5\xB2\xB6\xB7\xACO 2 "
     "\xAA\xBA\xA6\xB8\xA4\xE8.\n"},
    // 支援 MIP 立方體貼圖.
    {D3DPTEXTURECAPS_MIPCUBEMAP, "D3DPTEXTURECAPS_MIPCUBEMAP",
     "    \xA4\xE4\xB4\xA9 MIP \xA5\xDF\xA4\xE8\xC5\xE9\xB6K\xB9\xCF.\n"},
    // 支援 MIP 貼圖.
    {D3DPTEXTURECAPS_MIPMAP, "D3DPTEXTURECAPS_MIPMAP", "    \xA4\xE4\xB4\xA9 MIP \xB6K\xB9\xCF.\n"},
    // 支援 MIP 體積貼圖.
    {D3DPTEXTURECAPS_MIPVOLUMEMAP, "D3DPTEXTURECAPS_MIPVOLUMEMAP",
     "    \xA4\xE4\xB4\xA9 MIP \xC5\xE9\xBFn\xB6K\xB9\xCF.\n"},
    // 在限制條件下支援非 2 的次方大小的貼圖.
    {D3DPTEXTURECAPS_NONPOW2CONDITIONAL, "D3DPTEXTURECAPS_NONPOW2CONDITIONAL",
     "    \xA6"
     "b\xAD\xAD\xA8\xEE\xB1\xF8\xA5\xF3\xA4U\xA4\xE4\xB4\xA9\xAB"
     "D 2 \xAA\xBA\xA6\xB8\xA4\xE8\xA4j\xA4p\xAA\xBA\xB6K\xB9\xCF.\n"},
    // 支援透視校正貼圖.
    {D3DPTEXTURECAPS_PERSPECTIVE, "D3DPTEXTURECAPS_PERSPECTIVE",
     "    \xA4\xE4\xB4\xA9\xB3z\xB5\xF8\xAE\xD5\xA5\xBF\xB6K\xB9\xCF.\n"},
    // 貼圖的寬與高必須是 2 的次方.
    {D3DPTEXTURECAPS_POW2, "D3DPTEXTURECAPS_POW2",
     "    \xB6K\xB9\xCF\xAA\xBA\xBC"
     "e\xBBP\xB0\xAA\xA5\xB2\xB6\xB7\xACO 2 \xAA\xBA\xA6\xB8\xA4\xE8.\n"},
    // 支援投影貼圖座標.
    {D3DPTEXTURECAPS_PROJECTED, "D3DPTEXTURECAPS_PROJECTED",
     "    \xA4\xE4\xB4\xA9\xA7\xEB\xBCv\xB6K\xB9\xCF\xAEy\xBC\xD0.\n"},
    // 貼圖必須是正方形.
    {D3DPTEXTURECAPS_SQUAREONLY, "D3DPTEXTURECAPS_SQUAREONLY",
     "    \xB6K\xB9\xCF\xA5\xB2\xB6\xB7\xACO\xA5\xBF\xA4\xE8\xA7\xCE.\n"},
    // 貼圖座標不依貼圖大小縮放.
    {D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE, "D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE",
     "    \xB6K\xB9\xCF\xAEy\xBC\xD0\xA4\xA3\xA8\xCC\xB6K\xB9\xCF\xA4j\xA4p\xC1Y\xA9\xF1.\n"},
    // 支援體積貼圖.
    {D3DPTEXTURECAPS_VOLUMEMAP, "D3DPTEXTURECAPS_VOLUMEMAP",
     "    \xA4\xE4\xB4\xA9\xC5\xE9\xBFn\xB6K\xB9\xCF.\n"},
    // 體積貼圖的大小必須是 2 的次方.
    {D3DPTEXTURECAPS_VOLUMEMAP_POW2, "D3DPTEXTURECAPS_VOLUMEMAP_POW2",
     "    \xC5\xE9\xBFn\xB6K\xB9\xCF\xAA\xBA\xA4j\xA4p\xA5\xB2\xB6\xB7\xACO 2 "
     "\xAA\xBA\xA6\xB8\xA4\xE8.\n"},
};
// Magnification, minification and the step between mipmap levels are separate groups of bits in
// one field. A value of 0x03030300 holds the point and linear bits of all three groups and prints
// six rows. Bits of the field that have no row here leave no trace in the report.
const CapsFlag kTextureFilterCapsFlags[] = {
    {D3DPTFILTERCAPS_MAGFPOINT, "D3DPTFILTERCAPS_MAGFPOINT",
     "    Point filtering when a texture is magnified.\n"},
    {D3DPTFILTERCAPS_MAGFLINEAR, "D3DPTFILTERCAPS_MAGFLINEAR",
     "    Bilinear filtering when a texture is magnified.\n"},
    {D3DPTFILTERCAPS_MAGFANISOTROPIC, "D3DPTFILTERCAPS_MAGFANISOTROPIC",
     "    Anisotropic filtering when a texture is magnified.\n"},
    {D3DPTFILTERCAPS_MINFPOINT, "D3DPTFILTERCAPS_MINFPOINT",
     "    Point filtering when a texture is minified.\n"},
    {D3DPTFILTERCAPS_MINFLINEAR, "D3DPTFILTERCAPS_MINFLINEAR",
     "    Bilinear filtering when a texture is minified.\n"},
    {D3DPTFILTERCAPS_MINFANISOTROPIC, "D3DPTFILTERCAPS_MINFANISOTROPIC",
     "    Anisotropic filtering when a texture is minified.\n"},
    {D3DPTFILTERCAPS_MIPFPOINT, "D3DPTFILTERCAPS_MIPFPOINT",
     "    Point filtering between mipmap levels.\n"},
    {D3DPTFILTERCAPS_MIPFLINEAR, "D3DPTFILTERCAPS_MIPFLINEAR",
     "    Trilinear filtering between mipmap levels.\n"},
};
// The closing brace in several of these texts is the second byte of a two-byte Big5 character, not
// punctuation. It has to stay directly after its \x escape, and a tool that matches braces must
// not count it. With a field of 0x17 the rows printed are CLAMP, INDEPENDENTUV, MIRROR and WRAP.
const CapsFlag kTextureAddressCapsFlags[] = {
    // 支援邊框色彩定址.
    {D3DPTADDRESSCAPS_BORDER, "D3DPTADDRESSCAPS_BORDER",
     "    \xA4\xE4\xB4\xA9\xC3\xE4\xAE\xD8\xA6\xE2\xB1m\xA9w\xA7}.\n"},
    // 支援夾緊定址.
    {D3DPTADDRESSCAPS_CLAMP, "D3DPTADDRESSCAPS_CLAMP",
     "    \xA4\xE4\xB4\xA9\xA7\xA8\xBA\xF2\xA9w\xA7}.\n"},
    // U 與 V 可以使用不同的定址模式.
    {D3DPTADDRESSCAPS_INDEPENDENTUV, "D3DPTADDRESSCAPS_INDEPENDENTUV",
     "    U \xBBP V \xA5i\xA5H\xA8\xCF\xA5\xCE\xA4\xA3\xA6P\xAA\xBA\xA9w\xA7}\xBC\xD2\xA6\xA1.\n"},
    // 支援鏡射定址.
    {D3DPTADDRESSCAPS_MIRROR, "D3DPTADDRESSCAPS_MIRROR",
     "    \xA4\xE4\xB4\xA9\xC3\xE8\xAEg\xA9w\xA7}.\n"},
    // 支援單次鏡射定址.
    {D3DPTADDRESSCAPS_MIRRORONCE, "D3DPTADDRESSCAPS_MIRRORONCE",
     "    \xA4\xE4\xB4\xA9\xB3\xE6\xA6\xB8\xC3\xE8\xAEg\xA9w\xA7}.\n"},
    // 支援重複定址.
    {D3DPTADDRESSCAPS_WRAP, "D3DPTADDRESSCAPS_WRAP",
     "    \xA4\xE4\xB4\xA9\xAD\xAB\xBD\xC6\xA9w\xA7}.\n"},
};
// These bits concern the drawing of lines alone; the matching abilities for triangles are reported
// from other fields, such as RasterCaps for the depth test. A field of 0x1F prints all five rows.
const CapsFlag kLineCapsFlags[] = {
    {D3DLINECAPS_ALPHACMP, "D3DLINECAPS_ALPHACMP", "    Alpha test for lines.\n"},
    {D3DLINECAPS_BLEND, "D3DLINECAPS_BLEND", "    Alpha blending for lines.\n"},
    {D3DLINECAPS_FOG, "D3DLINECAPS_FOG", "    Fog for lines.\n"},
    {D3DLINECAPS_TEXTURE, "D3DLINECAPS_TEXTURE", "    Texture mapping for lines.\n"},
    {D3DLINECAPS_ZTEST, "D3DLINECAPS_ZTEST", "    Depth test for lines.\n"},
};
// D3DFVFCAPS_TEXCOORDCOUNTMASK is not a single flag but a mask over the low 16 bits, which hold a
// number. Its row is printed whenever that number is not zero, and the number itself is not
// written. A field of 0x00100008 prints PSIZE (0x00100000) and the mask's row, because 0x00100008
// & 0xFFFF is 8.
const CapsFlag kFVFCapsFlags[] = {
    // 頂點中不用的元素不必去除.
    {D3DFVFCAPS_DONOTSTRIPELEMENTS, "D3DFVFCAPS_DONOTSTRIPELEMENTS",
     "    "
     "\xB3\xBB\xC2I\xA4\xA4\xA4\xA3\xA5\xCE\xAA\xBA\xA4\xB8\xAF\xC0\xA4\xA3\xA5\xB2\xA5h\xB0\xA3."
     "\n"},
    // 頂點可以帶有點的大小.
    {D3DFVFCAPS_PSIZE, "D3DFVFCAPS_PSIZE",
     "    \xB3\xBB\xC2I\xA5i\xA5H\xB1"
     "a\xA6\xB3\xC2I\xAA\xBA\xA4j\xA4p.\n"},
    // 可以同時使用的貼圖座標組數.
    {D3DFVFCAPS_TEXCOORDCOUNTMASK, "D3DFVFCAPS_TEXCOORDCOUNTMASK",
     "    "
     "\xA5i\xA5H\xA6P\xAE\xC9\xA8\xCF\xA5\xCE\xAA\xBA\xB6K\xB9\xCF\xAEy\xBC\xD0\xB2\xD5\xBC\xC6."
     "\n"},
};
// In these formulas Arg1 and Arg2 are the two ordinary arguments of a texture stage and Arg0 is
// the optional third one that MULTIPLYADD and LERP need. A field of 0x0E holds 0x02, 0x04 and 0x08
// and prints MODULATE, SELECTARG1 and SELECTARG2, as the rows are sorted by name.
const CapsFlag kTextureOpCapsFlags[] = {
    {D3DTEXOPCAPS_ADD, "D3DTEXOPCAPS_ADD", "    Arg1 + Arg2.\n"},
    {D3DTEXOPCAPS_ADDSIGNED, "D3DTEXOPCAPS_ADDSIGNED", "    Arg1 + Arg2 - 0.5.\n"},
    {D3DTEXOPCAPS_ADDSIGNED2X, "D3DTEXOPCAPS_ADDSIGNED2X", "    (Arg1 + Arg2 - 0.5) x 2.\n"},
    {D3DTEXOPCAPS_ADDSMOOTH, "D3DTEXOPCAPS_ADDSMOOTH", "    Arg1 + Arg2 - Arg1 x Arg2.\n"},
    {D3DTEXOPCAPS_BLENDCURRENTALPHA, "D3DTEXOPCAPS_BLENDCURRENTALPHA",
     "    Blend the arguments by the alpha of the previous stage.\n"},
    {D3DTEXOPCAPS_BLENDDIFFUSEALPHA, "D3DTEXOPCAPS_BLENDDIFFUSEALPHA",
     "    Blend the arguments by the iterated diffuse alpha.\n"},
    {D3DTEXOPCAPS_BLENDFACTORALPHA, "D3DTEXOPCAPS_BLENDFACTORALPHA",
     "    Blend the arguments by the texture factor alpha.\n"},
    {D3DTEXOPCAPS_BLENDTEXTUREALPHA, "D3DTEXOPCAPS_BLENDTEXTUREALPHA",
     "    Blend the arguments by the texture alpha.\n"},
    {D3DTEXOPCAPS_BLENDTEXTUREALPHAPM, "D3DTEXOPCAPS_BLENDTEXTUREALPHAPM",
     "    Blend the arguments by a premultiplied texture alpha.\n"},
    {D3DTEXOPCAPS_BUMPENVMAP, "D3DTEXOPCAPS_BUMPENVMAP", "    Per-pixel bump mapping.\n"},
    {D3DTEXOPCAPS_BUMPENVMAPLUMINANCE, "D3DTEXOPCAPS_BUMPENVMAPLUMINANCE",
     "    Per-pixel bump mapping with luminance.\n"},
    {D3DTEXOPCAPS_DISABLE, "D3DTEXOPCAPS_DISABLE",
     "    Disable this stage and every stage after it.\n"},
    {D3DTEXOPCAPS_DOTPRODUCT3, "D3DTEXOPCAPS_DOTPRODUCT3",
     "    Dot product of the two arguments.\n"},
    {D3DTEXOPCAPS_LERP, "D3DTEXOPCAPS_LERP",
     "    Linear interpolation of two arguments by a third.\n"},
    {D3DTEXOPCAPS_MODULATE, "D3DTEXOPCAPS_MODULATE", "    Arg1 x Arg2.\n"},
    {D3DTEXOPCAPS_MODULATE2X, "D3DTEXOPCAPS_MODULATE2X", "    Arg1 x Arg2 x 2.\n"},
    {D3DTEXOPCAPS_MODULATE4X, "D3DTEXOPCAPS_MODULATE4X", "    Arg1 x Arg2 x 4.\n"},
    {D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR, "D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR",
     "    Arg1.RGB + Arg1.A x Arg2.RGB.\n"},
    {D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA, "D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA",
     "    Arg1.RGB x Arg2.RGB + Arg1.A.\n"},
    {D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR, "D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR",
     "    (1 - Arg1.A) x Arg2.RGB + Arg1.RGB.\n"},
    {D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA, "D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA",
     "    (1 - Arg1.RGB) x Arg2.RGB + Arg1.A.\n"},
    {D3DTEXOPCAPS_MULTIPLYADD, "D3DTEXOPCAPS_MULTIPLYADD", "    Arg0 + Arg1 x Arg2.\n"},
    {D3DTEXOPCAPS_PREMODULATE, "D3DTEXOPCAPS_PREMODULATE",
     "    Modulate with the texture of the next stage.\n"},
    {D3DTEXOPCAPS_SELECTARG1, "D3DTEXOPCAPS_SELECTARG1", "    Use the first argument.\n"},
    {D3DTEXOPCAPS_SELECTARG2, "D3DTEXOPCAPS_SELECTARG2", "    Use the second argument.\n"},
    {D3DTEXOPCAPS_SUBTRACT, "D3DTEXOPCAPS_SUBTRACT", "    Arg1 - Arg2.\n"},
};
// These bits describe the fixed vertex pipeline, not vertex shaders, whose version is printed near
// the end of the report. The light rows only say which kinds of light exist; how many can be
// active at once is the MaxActiveLights line. A field of 0x3B prints every row but TWEENING.
const CapsFlag kVertexProcessingCapsFlags[] = {
    // 支援平行光源.
    {D3DVTXPCAPS_DIRECTIONALLIGHTS, "D3DVTXPCAPS_DIRECTIONALLIGHTS",
     "    \xA4\xE4\xB4\xA9\xA5\xAD\xA6\xE6\xA5\xFA\xB7\xBD.\n"},
    // 支援近觀察點的反光計算.
    {D3DVTXPCAPS_LOCALVIEWER, "D3DVTXPCAPS_LOCALVIEWER",
     "    \xA4\xE4\xB4\xA9\xAA\xF1\xC6[\xB9\xEE\xC2I\xAA\xBA\xA4\xCF\xA5\xFA\xADp\xBA\xE2.\n"},
    // 支援 DirectX 7 式的材質色彩來源.
    {D3DVTXPCAPS_MATERIALSOURCE7, "D3DVTXPCAPS_MATERIALSOURCE7",
     "    \xA4\xE4\xB4\xA9 DirectX 7 "
     "\xA6\xA1\xAA\xBA\xA7\xF7\xBD\xE8\xA6\xE2\xB1m\xA8\xD3\xB7\xBD.\n"},
    // 支援點光源及聚光燈.
    {D3DVTXPCAPS_POSITIONALLIGHTS, "D3DVTXPCAPS_POSITIONALLIGHTS",
     "    \xA4\xE4\xB4\xA9\xC2I\xA5\xFA\xB7\xBD\xA4\xCE\xBB"
     "E\xA5\xFA\xBFO.\n"},
    // 支援自動產生貼圖座標.
    {D3DVTXPCAPS_TEXGEN, "D3DVTXPCAPS_TEXGEN",
     "    \xA4\xE4\xB4\xA9\xA6\xDB\xB0\xCA\xB2\xA3\xA5\xCD\xB6K\xB9\xCF\xAEy\xBC\xD0.\n"},
    // 支援頂點補間.
    {D3DVTXPCAPS_TWEENING, "D3DVTXPCAPS_TWEENING",
     "    \xA4\xE4\xB4\xA9\xB3\xBB\xC2I\xB8\xC9\xB6\xA1.\n"},
};
// Shared by the SrcBlendCaps and DestBlendCaps sections, so the wording must hold for both sides.
// R, G, B and A are the colour channels, with s for source and d for destination. For SRCALPHASAT,
// As = 0.7 and Ad = 0.6 give f = min(0.7, 1 - 0.6) = 0.4. The two BOTH rows name both factors
// because those modes fix source and destination together.
const CapsFlag kBlendFlags[] = {
    {D3DPBLENDCAPS_BOTHINVSRCALPHA, "D3DPBLENDCAPS_BOTHINVSRCALPHA",
     "    Source blend factor (1-As, 1-As, 1-As, 1-As), destination (As, As, As, As).\n"},
    {D3DPBLENDCAPS_BOTHSRCALPHA, "D3DPBLENDCAPS_BOTHSRCALPHA",
     "    Source blend factor (As, As, As, As), destination (1-As, 1-As, 1-As, 1-As).\n"},
    {D3DPBLENDCAPS_DESTALPHA, "D3DPBLENDCAPS_DESTALPHA", "    Blend factor (Ad, Ad, Ad, Ad).\n"},
    {D3DPBLENDCAPS_DESTCOLOR, "D3DPBLENDCAPS_DESTCOLOR", "    Blend factor (Rd, Gd, Bd, Ad).\n"},
    {D3DPBLENDCAPS_INVDESTALPHA, "D3DPBLENDCAPS_INVDESTALPHA",
     "    Blend factor (1-Ad, 1-Ad, 1-Ad, 1-Ad).\n"},
    {D3DPBLENDCAPS_INVDESTCOLOR, "D3DPBLENDCAPS_INVDESTCOLOR",
     "    Blend factor (1-Rd, 1-Gd, 1-Bd, 1-Ad).\n"},
    {D3DPBLENDCAPS_INVSRCALPHA, "D3DPBLENDCAPS_INVSRCALPHA",
     "    Blend factor (1-As, 1-As, 1-As, 1-As).\n"},
    {D3DPBLENDCAPS_INVSRCCOLOR, "D3DPBLENDCAPS_INVSRCCOLOR",
     "    Blend factor (1-Rs, 1-Gs, 1-Bs, 1-As).\n"},
    {D3DPBLENDCAPS_ONE, "D3DPBLENDCAPS_ONE", "    Blend factor (1, 1, 1, 1).\n"},
    {D3DPBLENDCAPS_SRCALPHA, "D3DPBLENDCAPS_SRCALPHA", "    Blend factor (As, As, As, As).\n"},
    {D3DPBLENDCAPS_SRCALPHASAT, "D3DPBLENDCAPS_SRCALPHASAT",
     "    Blend factor (f, f, f, 1) with f = min(As, 1-Ad).\n"},
    {D3DPBLENDCAPS_SRCCOLOR, "D3DPBLENDCAPS_SRCCOLOR", "    Blend factor (Rs, Gs, Bs, As).\n"},
    {D3DPBLENDCAPS_ZERO, "D3DPBLENDCAPS_ZERO", "    Blend factor (0, 0, 0, 0).\n"},
};

// The order of the rows is the order of the sections in the report. Each row names its flag table
// three times, once as the pointer and twice in the sizeof division, and all three must agree: the
// tables share one type, so the compiler accepts a wrong one, and a count taken from a longer
// table would read past the end of a shorter one. The division works only on the array itself, not
// on a pointer to it. Blend modes use one table for two fields.
const CapsSection kSections[] = {
    {"Caps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::Caps, kCapsFlags,
     sizeof kCapsFlags / sizeof kCapsFlags[0]},
    {"PresentationIntervals \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::PresentationIntervals,
     kPresentationIntervalsFlags,
     sizeof kPresentationIntervalsFlags / sizeof kPresentationIntervalsFlags[0]},
    {"CursorCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::CursorCaps, kCursorCapsFlags,
     sizeof kCursorCapsFlags / sizeof kCursorCapsFlags[0]},
    {"DevCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::DevCaps, kDevCapsFlags,
     sizeof kDevCapsFlags / sizeof kDevCapsFlags[0]},
    {"PrimitiveMiscCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::PrimitiveMiscCaps, kPrimitiveMiscCapsFlags,
     sizeof kPrimitiveMiscCapsFlags / sizeof kPrimitiveMiscCapsFlags[0]},
    {"RasterCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::RasterCaps, kRasterCapsFlags,
     sizeof kRasterCapsFlags / sizeof kRasterCapsFlags[0]},
    {"ZCmpCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::ZCmpCaps, kZCmpCapsFlags,
     sizeof kZCmpCapsFlags / sizeof kZCmpCapsFlags[0]},
    {"SrcBlendCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::SrcBlendCaps, kBlendFlags,
     sizeof kBlendFlags / sizeof kBlendFlags[0]},
    {"DestBlendCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::DestBlendCaps, kBlendFlags,
     sizeof kBlendFlags / sizeof kBlendFlags[0]},
    {"ShadeCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::ShadeCaps, kShadeCapsFlags,
     sizeof kShadeCapsFlags / sizeof kShadeCapsFlags[0]},
    {"TextureCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::TextureCaps, kTextureCapsFlags,
     sizeof kTextureCapsFlags / sizeof kTextureCapsFlags[0]},
    {"TextureFilterCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::TextureFilterCaps, kTextureFilterCapsFlags,
     sizeof kTextureFilterCapsFlags / sizeof kTextureFilterCapsFlags[0]},
    {"TextureAddressCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::TextureAddressCaps,
     kTextureAddressCapsFlags,
     sizeof kTextureAddressCapsFlags / sizeof kTextureAddressCapsFlags[0]},
    {"LineCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::LineCaps, kLineCapsFlags,
     sizeof kLineCapsFlags / sizeof kLineCapsFlags[0]},
    {"FVFCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::FVFCaps, kFVFCapsFlags,
     sizeof kFVFCapsFlags / sizeof kFVFCapsFlags[0]},
    {"TextureOpCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::TextureOpCaps, kTextureOpCapsFlags,
     sizeof kTextureOpCapsFlags / sizeof kTextureOpCapsFlags[0]},
    {"VertexProcessingCaps \xA4\xE8\xAD\xB1:\n", &D3DCAPS8::VertexProcessingCaps,
     kVertexProcessingCapsFlags,
     sizeof kVertexProcessingCapsFlags / sizeof kVertexProcessingCapsFlags[0]},
};

// DirectX 8 Device <report of the device information>:
const char kTitle[] = "DirectX 8 Device \xB8\xEA\xB0T\xA6^\xB6\xC7\xB3\xF8\xA7i:\n";
// <graphics device>  D3DDEVTYPE_HAL / _REF / _SW
const char kDeviceHal[] = "\xC3\xB8\xB9\xCF\xB8\xCB\xB8m  D3DDEVTYPE_HAL\n";
// The reference rasterizer works in software, so the flags and limits after this line describe it
// and not the graphics hardware.
const char kDeviceRef[] = "\xC3\xB8\xB9\xCF\xB8\xCB\xB8m  D3DDEVTYPE_REF\n";
// Stands for a software device plugged into Direct3D; here too the values below are those of the
// software and not of a graphics chip.
const char kDeviceSw[] = "\xC3\xB8\xB9\xCF\xB8\xCB\xB8m  D3DDEVTYPE_SW\n";
// <other information>:
const char kOtherInfo[] = "\xA8\xE4\xA5\xA6\xB8\xEA\xB0T:\n";

// Pads the label with blanks to 35 characters so that the values line up from the 36th column. The
// longest label in use, MaxVertexBlendMatrixIndex, has 25; one above 35 would not be cut but would
// push its value to the right. The cast gives %d the int it expects, so a DWORD with its top bit
// set is printed as a negative number.
void WriteWhole(FILE* f, const char* label, DWORD value) {
    fprintf(f, "%-35s%d\n", label, static_cast<int>(value));
}
// The same column as WriteWhole, but for the float members. %f always writes six decimals and
// never an exponent, so 1.0 becomes 1.000000 and 1e10 becomes 10000000000.000000.
void WriteDecimal(FILE* f, const char* label, float value) {
    fprintf(f, "%-35s%f\n", label, static_cast<double>(value));
}
// A Direct3D shader version keeps the major number in bits 8 to 15 and the minor in bits 0 to 7,
// below a high word that marks the kind of shader. The masks drop that high word: 0xFFFE0101 gives
// (0xFFFE0101 >> 8) & 0xFF = 1 and 0xFFFE0101 & 0xFF = 1, printed as 1.1. A version of 0 is
// printed as 0.0.
void WriteVersion(FILE* f, const char* label, DWORD version) {
    fprintf(f, "%-35s%d.%d\n", label, static_cast<int>((version >> 8) & 0xFF),
            static_cast<int>(version & 0xFF));
}

} // namespace

// Writes the whole report in one pass, from title to limits. It returns nothing, so a caller
// cannot tell a written report from one given up for a null argument or a file that did not open.
void D3DDisplayWriteReport(D3DDisplay* display, const char* path) {
    if (!display || !path) return;
    // In fopen's terms, "wt" starts the file empty, so a new report replaces the old one instead
    // of growing it. Text mode turns each "\n" in the tables into the Windows line end, which is
    // why none of the strings carries a "\r".
    FILE* f = FileOpen(path, "wt");
    if (!f) return;
    // A reference, not a copy: the report shows stCaps as it stands during the call, and the
    // structure is only read.
    const D3DCAPS8& c = display->stCaps;
    fputs(kTitle, f);
    fputs("\n", f);
    // One line names the device type the capabilities belong to, since the same machine can report
    // quite different values for another type.
    switch (c.DeviceType) {
    case D3DDEVTYPE_HAL:
        fputs(kDeviceHal, f);
        break;
    case D3DDEVTYPE_REF:
        fputs(kDeviceRef, f);
        break;
    case D3DDEVTYPE_SW:
        fputs(kDeviceSw, f);
        break;
    // An unlisted type, including a stCaps that is still all zero, gets no line of its own; the
    // report goes on with the blank line and the sections.
    default:
        break;
    }
    fputs("\n", f);
    // The heading is written before any bit is tested, so a field with no matching bits still
    // shows up as a heading followed by a blank line. The reader can thus tell a section without
    // abilities from one that is not part of the report.
    for (const CapsSection& s : kSections) {
        fputs(s.heading, f);
        // Applies the section's pointer to member to the capabilities. For the DevCaps row this
        // reads c.DevCaps; reading it once here keeps the inner loop free of the lookup.
        const DWORD field = c.*s.field;
        for (size_t i = 0; i < s.count; ++i) {
            // Tests for a shared bit rather than for equality with the row's value, which is what
            // lets a row hold a mask of several bits as well as a single flag.
            if (!(field & s.flags[i].bit)) continue;
            fprintf(f, "  %s\n", s.flags[i].name);
            // The text goes out through fputs and not as a format string, so its bytes are copied
            // as they are and a percent sign in a future explanation would need no doubling.
            fputs(s.flags[i].text, f);
        }
        // Separates this section from the next heading; after the last section it separates the
        // flags from the numeric limits.
        fputs("\n", f);
    }
    fputs(kOtherInfo, f);
    fputs("\n", f);
    // From here on the values are limits and not bit sets, so each is written by its own call. The
    // helper follows the member's type in D3DCAPS8: WriteWhole for DWORD, WriteDecimal for float.
    // The wrong one would still compile, because the argument converts silently, but a float would
    // lose its fraction. The labels are typed by hand and have to be kept equal to the member
    // names.
    WriteWhole(f, "MaxTextureWidth", c.MaxTextureWidth);
    WriteWhole(f, "MaxTextureHeight", c.MaxTextureHeight);
    WriteWhole(f, "MaxVolumeExtent", c.MaxVolumeExtent);
    WriteWhole(f, "MaxTextureRepeat", c.MaxTextureRepeat);
    WriteWhole(f, "MaxTextureAspectRatio", c.MaxTextureAspectRatio);
    WriteWhole(f, "MaxAnisotropy", c.MaxAnisotropy);
    WriteDecimal(f, "MaxVertexW", c.MaxVertexW);
    // The guard band is the screen area within which the device can do without clipping triangles.
    // Its left and top edges may be negative, and the sign is kept because these members are
    // floats.
    WriteDecimal(f, "GuardBandLeft", c.GuardBandLeft);
    WriteDecimal(f, "GuardBandTop", c.GuardBandTop);
    WriteDecimal(f, "GuardBandRight", c.GuardBandRight);
    WriteDecimal(f, "GuardBandBottom", c.GuardBandBottom);
    WriteDecimal(f, "ExtentsAdjust", c.ExtentsAdjust);
    // This and the next line can differ: the first counts the blending stages, the second how many
    // textures can be bound to them at once.
    WriteWhole(f, "MaxTextureBlendStages", c.MaxTextureBlendStages);
    WriteWhole(f, "MaxSimultaneousTextures", c.MaxSimultaneousTextures);
    WriteWhole(f, "MaxActiveLights", c.MaxActiveLights);
    WriteWhole(f, "MaxUserClipPlanes", c.MaxUserClipPlanes);
    WriteWhole(f, "MaxVertexBlendMatrices", c.MaxVertexBlendMatrices);
    // The highest usable matrix index and not a count: 255 stands for 256 matrices, while 0 means
    // that indexed vertex blending is not supported.
    WriteWhole(f, "MaxVertexBlendMatrixIndex", c.MaxVertexBlendMatrixIndex);
    WriteDecimal(f, "MaxPointSize", c.MaxPointSize);
    WriteWhole(f, "MaxPrimitiveCount", c.MaxPrimitiveCount);
    WriteWhole(f, "MaxVertexIndex", c.MaxVertexIndex);
    WriteWhole(f, "MaxStreams", c.MaxStreams);
    WriteWhole(f, "MaxStreamStride", c.MaxStreamStride);
    // The shader versions need WriteVersion, as printing the packed DWORD through WriteWhole would
    // give a large negative number instead of major and minor.
    WriteVersion(f, "VertexShaderVersion", c.VertexShaderVersion);
    WriteWhole(f, "MaxVertexShaderConst", c.MaxVertexShaderConst);
    // A pixel shader version has 0xFFFF in its high word, which the helper masks away: 0xFFFF0104
    // is printed as 1.4.
    WriteVersion(f, "PixelShaderVersion", c.PixelShaderVersion);
    // The only way out once the file is open, and the point where buffered text is flushed to it.
    // A return added between the open and this line would have to close f as well.
    fclose(f);
}
