// The code-page conversions on any bytes: Big5 (code page 950) to UTF-8, as every text drawn
// through GDI goes, and UTF-8 to Big5, as every typed text comes in; each output converted
// back again.
#include "tests/fuzz/fuzz.h"

#include "platform/internal.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size); // cut at the first NUL
    const std::string utf8 = Big5ToUtf8(text.c_str());
    Utf8ToBig5(utf8.c_str());
    const std::string big5 = Utf8ToBig5(text.c_str());
    Big5ToUtf8(big5.c_str());
    for (unsigned char c : text)
        IsDBCSLeadByte(c);
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {"\xA4\xA4\xA4\xE5 Orvane", "\xA1\x40\xF9\xFE\x81\x40\xFE\xA1\x5C\\",
            "\xE4\xB8\xAD\xE6\x96\x87 text", "\xC3\x28\xF0\x9F\x98\x80\xED\xA0\x80", "\xA4"};
}
