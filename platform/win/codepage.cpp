// Big5 (code page 950) to and from UTF-8 through iconv.
#include "platform/internal.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

std::string Convert(const char* from, const char* to, const char* in) {
    std::string out;
    if (!in) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;  // no converter: pass the bytes on
    size_t inLeft = strlen(in);
    char* inPtr = const_cast<char*>(in);
    char buf[256];
    while (inLeft > 0) {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, outPtr - buf);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out.push_back('?');  // an invalid or incomplete sequence: skip one byte
            ++inPtr;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Big5ToUtf8(const char* big5) { return Convert("CP950", "UTF-8", big5); }
std::string Utf8ToBig5(const char* utf8) { return Convert("UTF-8", "CP950", utf8); }
