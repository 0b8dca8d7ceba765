// The message table on any "Data\Message.txt": the bytes (at most the table's block) are cut
// into lines as the configuration does, every entry is looked up, and every line is used as a
// format through the checked formatter with the arguments the client gives its lines: the
// log's header (three numbers), its entry (three numbers and a text), the socket library's
// failure (a number and a text), and a text or a number alone.
#include "tests/fuzz/fuzz.h"
#include "tests/support/fixtures.h"

#include "shell/message.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<char> block(kMessageBlockSize);
    const size_t n = size < kMessageBlockSize ? size : kMessageBlockSize;
    memset(block.data(), 0, block.size());
    memcpy(block.data(), data, n);
    pMessageText = block.data();
    dwMessageSize = static_cast<DWORD>(n);
    MessageTableSplit(block.data(), dwMessageSize);
    char out[256];
    for (int line = 0; line <= kMessageEntries; ++line) {
        const char* text = MessageLine(line);
        if (!text[0]) continue;
        MessageFormat(out, sizeof out, line, "ddd", 23, 59, 58);
        MessageFormat(out, sizeof out, line, "ddds", 23, 59, 58, "entry text");
        MessageFormat(out, sizeof out, line, "ds", 10091, "WSASYSNOTREADY");
        MessageFormat(out, sizeof out, line, "s", "name");
        MessageFormat(out, sizeof out, line, "d", -7);
        MessageFormat(out, sizeof out, line, "");
    }
    pMessageText = nullptr;
    dwMessageSize = 0;
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    std::vector<std::string> lines = NumberedMessageLines(40);
    lines[0] = "Orvane";
    lines[23] = "HDR %02d:%02d:%02d";
    lines[24] = "%02d:%02d:%02d %s";
    lines[30] = "%s (%d)\\n%2.2f %c %u %x %%";
    lines[31] = "Socket start failed %d: %s";
    std::vector<std::string> big5 = {"\xA4\xA4\xA4\xE5", "\xB5\x6E\xA4\x4A %s", "a\\nb\\n"};
    return {MessageFileBytes(lines), MessageFileBytes(big5),
            MessageFileBytes(NumberedMessageLines(1100)), std::string("no line end\\n%s")};
}
