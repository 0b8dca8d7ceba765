/*
 * Checks how a message file becomes numbered lines and how lines are formatted with checked
 * arguments. The split works through shared globals: the text block, its size and a table of line
 * offsets, which MessageLine reads by line number from 1. The first tests fill these globals from
 * a local block, the later ones through ConfigLoad on files in a scratch directory, where each
 * successful load is paired with MessageTableFree. The formatter tests use none of this state:
 * they pass FormatChecked a format, one kind letter per argument and the arguments, then compare
 * both the text and the returned length.
 */
#include "shell/message.h"
#include "shell/shell.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits `bytes` as the client does and returns the lines that got an entry.
std::vector<std::string> Split(std::string bytes) {
    // Static, so the text outlives the call, but the next call overwrites it. The copy below has
    // no bounds check: a case must fit in the block.
    static char block[kMessageBlockSize + 1];
    // The filler is neither a zero nor part of a line end, so a line left unterminated, or a scan
    // past the given size, would show up as extra characters in the result.
    memset(block, 0x7F, sizeof block);
    memcpy(block, bytes.data(), bytes.size());
    // MessageLine reads through this pointer, so it must be set before the lines are collected.
    pMessageText = block;
    dwMessageSize = static_cast<DWORD>(bytes.size());
    MessageTableSplit(block, dwMessageSize);
    std::vector<std::string> lines;
    // Entry 0 is never a line, so counting starts at 1. The walk stops at the first number without
    // an entry, and each line is copied into a string before the pointer is cleared.
    for (int n = 1; n < kMessageEntries && dwMessageOffset[n] != kNoMessageLine; ++n) lines.push_back(MessageLine(n));
    pMessageText = nullptr;  // the block is static: nothing to free
    return lines;
}

}  // namespace

TEST(MessageTable, SplitsLinesAndEscapes) {
    // An escape is the two characters backslash and n, which come out as CR LF inside the line.
    // That pair must not count as a line end: "A\\n\r\nB\r\n" gives "A\r\n" and "B", not an extra
    // empty line.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"plain lines", "one\r\ntwo\r\n", {"one", "two"}},
        {"escape inside a line", "A\\nB\r\n", {"A\r\nB"}},
        {"escape right before the line end", "A\\n\r\nB\r\n", {"A\r\n", "B"}},
        {"a lone LF runs on", "A\nB\r\nC\r\n", {"A\nB", "C"}},
        {"a lone CR runs on", "A\rB\r\n", {"A\rB"}},
        {"no final line end: the last line gets no entry", "A\r\nB", {"A"}},
        {"a pair cut by the end of the data matches nothing", "A\r\nB\r", {"A"}},
        {"empty lines count", "\r\n\r\nX\r\n", {"", "", "X"}},
        {"a backslash alone stays", "a\\b\\\r\n", {"a\\b\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.bytes), c.lines) << c.name;
}

TEST(MessageTable, AtMost1023LinesGetAnEntry) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) bytes += "\r\n";
    std::vector<std::string> lines = Split(bytes);
    EXPECT_EQ(lines.size(), 1023u);
    EXPECT_EQ(dwMessageOffset[1023], 1022u * 2);
    EXPECT_EQ(dwMessageOffset[0], kNoMessageLine);
}

TEST(MessageTable, MissingLinesReadEmpty) {
    Split("only\r\n");
    // The same 6 bytes with zeros in place of CR LF, so the offsets from the call above still fit
    // this block.
    static char block[] = "only\0\0";
    pMessageText = block;
    dwMessageSize = 6;
    EXPECT_STREQ(MessageLine(1), "only");
    EXPECT_STREQ(MessageLine(2), "");
    EXPECT_STREQ(MessageLine(0), "");
    EXPECT_STREQ(MessageLine(-5), "");
    EXPECT_STREQ(MessageLine(5000), "");
    pMessageText = nullptr;
    EXPECT_STREQ(MessageLine(1), "");
}

TEST(MessageTable, ConfigLoadReadsAtMost32768Bytes) {
    struct Case {
        size_t size;
        size_t wantLines;
    } cases[] = {{32768, 8192}, {32769, 8192}};
    for (const Case& c : cases) {
        // Lines of "ab" + CR LF (4 bytes); with 32769 bytes the cut leaves the last line whole
        // because the extra byte is never read.
        std::string bytes;
        while (bytes.size() < c.size) bytes += "ab\r\n";
        // For 32769 the loop builds 32772 bytes and this cuts them back, leaving a single "a"
        // after the 8192 whole lines. Both sizes must therefore load as 32768 bytes.
        bytes.resize(c.size);
        ScratchDir dir;
        dir.Write("Data/Message.txt", bytes);
        dir.Enter();
        ASSERT_EQ(ConfigLoad(), 1u);
        EXPECT_EQ(dwMessageSize, 32768u);
        EXPECT_STREQ(MessageLine(1023), "ab");  // the table is full at 1023 entries
        MessageTableFree();
    }
    // A line cut by the 32768-byte limit gets no entry.
    std::string bytes(32766, 'x');
    bytes += "\r\nnext\r\n";
    ScratchDir dir;
    dir.Write("Data/Message.txt", "T\r\n" + bytes);
    dir.Enter();
    ASSERT_EQ(ConfigLoad(), 1u);
    EXPECT_STREQ(MessageLine(1), "T");
    EXPECT_STREQ(MessageLine(2), "");
    MessageTableFree();
}

TEST(MessageTable, ConfigLoadFailsWithoutAFileOrBytes) {
    {
        ScratchDir dir;
        dir.Enter();
        EXPECT_EQ(ConfigLoad(), 0u);
        EXPECT_EQ(pMessageText, nullptr);
    }
    ScratchDir dir;
    // An empty file counts as a failure just like a missing one, and neither leaves a text block,
    // so there is nothing to free.
    dir.Write("Data/Message.txt", "");
    dir.Enter();
    EXPECT_EQ(ConfigLoad(), 0u);
    EXPECT_EQ(pMessageText, nullptr);
}

TEST(MessageTable, ConfigLoadSetsTitleAndLoginServers) {
    ScratchDir dir;
    std::string longTitle(200, 'T');
    dir.Write("Data/message.txt", MessageFileBytes({longTitle, "closing"}));
    // Section n fills index n - 1. The second section is absent and the third has no port, so the
    // gaps must read as an empty address and port 0 without stopping the load.
    dir.Write("ipdata.ini", "[LoginServer1]\r\nServerIP=127.0.0.1\r\nServerPort=29001\r\n"
                            "[LoginServer3]\r\nServerIP=10.1.2.3\r\n");
    dir.Enter();
    ASSERT_EQ(ConfigLoad(), 1u);
    EXPECT_EQ(std::string(szGameTitle), longTitle.substr(0, 127));
    EXPECT_STREQ(szWindowClass, szGameTitle);
    EXPECT_STREQ(szLoginServerIP[0], "127.0.0.1");
    EXPECT_EQ(iLoginServerPort[0], 29001u);
    EXPECT_STREQ(szLoginServerIP[1], "");
    EXPECT_EQ(iLoginServerPort[1], 0u);
    EXPECT_STREQ(szLoginServerIP[2], "10.1.2.3");
    EXPECT_EQ(iLoginServerPort[2], 0u);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGO));
    EXPECT_STREQ(szTextureExt, "txb");
    MessageTableFree();
}

TEST(Formatter, ChecksConversionsAgainstArguments) {
    char out[32];
    struct Case {
        const char* format;
        const char* kinds;
        const char* want;
    } cases[] = {
        {"%02d:%02d %s", "dds", "01:02 x"},
        {"100%% %d", "d", "100% 5"},
        {"%s", "d", "%s"},             // a text conversion given an integer: shown as it stands
        {"%d %d", "d", "%d %d"},       // too few arguments
        {"%d", "dd", "%d"},            // too many
        {"%n", "d", "%n"},             // never written through
        {"%*d", "dd", "%*d"},
        {"%ld", "d", "%ld"},
        {"plain", "", "plain"},
        {"%u/%x", "uu", "7/ff"},
    };
    for (const Case& c : cases) {
        // The arguments are variadic, so their number and types must match the kinds string. A
        // case with a new kinds string needs its own branch, or it falls into the last call, which
        // passes no arguments.
        std::string kinds = c.kinds;
        int n;
        if (kinds == "dds") n = FormatChecked(out, sizeof out, c.format, c.kinds, 1, 2, "x");
        else if (kinds == "uu") n = FormatChecked(out, sizeof out, c.format, c.kinds, 7u, 255u);
        else if (kinds == "dd") n = FormatChecked(out, sizeof out, c.format, c.kinds, 5, 6);
        else if (kinds == "d") n = FormatChecked(out, sizeof out, c.format, c.kinds, 5);
        else n = FormatChecked(out, sizeof out, c.format, c.kinds);
        EXPECT_STREQ(out, c.want) << c.format;
        EXPECT_EQ(n, static_cast<int>(strlen(c.want))) << c.format;
    }
    char small[5];
    // The result is the length after the cut, not the length the full text would have had: 5 bytes
    // hold 4 characters and the terminator.
    EXPECT_EQ(FormatChecked(small, sizeof small, "%s", "s", "abcdefgh"), 4);  // cut, terminated
    EXPECT_STREQ(small, "abcd");
    EXPECT_EQ(FormatChecked(small, sizeof small, "abcdefgh", ""), 4);
    EXPECT_STREQ(small, "abcd");
}

// Only what C defines passes, exactly: "h" and "hh" before an integer conversion (a third h,
// or any wider modifier, shows the line as it stands, as does a positional argument), and
// widths and precisions of at most two digits (the client's own lines need no more; a field
// of millions of columns would cost seconds of CPU per line).
TEST(Formatter, LengthModifiersAndFieldsAreExactlyWhatCDefines) {
    char out[128];
    // One bad conversion refuses the whole line: in the case that starts with a valid "%d", that
    // part stays unformatted too.
    struct Case {
        const char* format;
        const char* kinds; // "d": 5; "ds": 5 and "x"; "f": 2.5
        const char* want;  // nullptr: the format as it stands
    } cases[] = {
        {"%hhd|%hd", "dd", "5|5"},
        {"%hhu %hhx %hX %ho", "dddd", "5 5 5 5"},
        {"%hhhd%s", "ds", nullptr},
        {"%hhhhhhhhd", "d", nullptr},
        {"%hs", "s", nullptr},
        {"%hhc", "d", nullptr},
        {"%hf", "f", nullptr},
        {"%ld", "d", nullptr},
        {"%lld", "d", nullptr},
        {"%jd", "d", nullptr},
        {"%zd", "d", nullptr},
        {"%td", "d", nullptr},
        {"%Lf", "f", nullptr},
        {"%qd", "d", nullptr},
        {"%1$d", "d", nullptr},
        {"%'d", "d", nullptr},
        {"%p", "d", nullptr},
        {"tail %", "", nullptr},
        {"%2d|%-3d|%03d|%+d|% d", "ddddd", " 5|5  |005|+5| 5"},
        {"%.2d %5.1f %#x", "dfd", "05   2.5 0x5"},
        {"%2.2f", "f", "2.50"},
        {"%a", "f", "0x1.4p+1"},
        {"%99d", "d", nullptr}, // allowed: cut to the output below
        {"%100d", "d", nullptr},
        {"%2046704146d", "d", nullptr},
        {"%d %2046704146d %2046704146d %2046704146d", "dddd", nullptr},
        {"%.100d", "d", nullptr},
        {"%.2046704146s", "s", nullptr},
        {"%000000005d", "d", "00005"}, // zeros are flags, not digits of the width
    };
    for (const Case& c : cases) {
        std::string k = c.kinds;
        int n;
        if (k == "dd")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, 5, 5);
        else if (k == "dddd")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, 5, 5, 5, 5);
        else if (k == "ddddd")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, 5, 5, 5, 5, 5);
        else if (k == "ds")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, 5, "x");
        else if (k == "s")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, "x");
        else if (k == "f")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, 2.5);
        else if (k == "dfd")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, 5, 2.5, 5);
        else if (k == "d")
            n = FormatChecked(out, sizeof out, c.format, c.kinds, 5);
        else
            n = FormatChecked(out, sizeof out, c.format, c.kinds);
        // Handled before the general check, where a null want means refusal. Width 99 is the
        // largest accepted, and its 98 blanks and one digit fit in the 128 bytes.
        if (std::string(c.format) == "%99d") {
            EXPECT_EQ(n, 99);
            EXPECT_EQ(std::string(out), std::string(98, ' ') + "5");
            continue;
        }
        // A refused format comes back unchanged, so the expected length is that of the format
        // string itself.
        const char* want = c.want ? c.want : c.format;
        EXPECT_STREQ(out, want) << c.format;
        EXPECT_EQ(n, static_cast<int>(strlen(want))) << c.format;
    }
}
