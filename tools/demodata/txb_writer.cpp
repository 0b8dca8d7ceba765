/*
 * Builds texture files as byte strings. The three picture functions lay their pixels out top row
 * first, then share one path that reverses the rows, compresses them and puts the header in front.
 * The header step takes its stream unchecked, which lets a caller pair a header with unrelated
 * bytes. Nothing is kept between calls.
 */
#include "tools/demodata/txb_writer.h"

#include "tools/demodata/zlib_stream.h"

namespace txbwriter {

namespace {

constexpr int kHeaderBytes = 32;
constexpr int kPaletteEntries = 256;

void Put8(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
}
void Put16(std::string& s, uint32_t v) {
    // Put8 masks to 8 bits, so only the low 16 bits of v survive: 65537 is written as 1.
    Put8(s, v);
    Put8(s, v >> 8);
}

// Rows of `rowBytes` bytes from `top` (top row first) in bottom-first order.
std::string BottomUp(const std::string& top, size_t rowBytes, int height) {
    std::string out;
    out.reserve(top.size());
    // Needs `height` full rows in `top`, as append throws when a row starts past the end. With two
    // rows of 4 bytes it copies bytes 4 to 7, then 0 to 3.
    for (int y = height - 1; y >= 0; --y)
        out.append(top, static_cast<size_t>(y) * rowBytes, rowBytes);
    return out;
}

// The picture's file, or "" when its rows cannot be packed.
std::string Packed(int width, int height, int type, const std::string& top, size_t pixelBytes,
                   const std::vector<uint32_t>& palette = {}) {
    const std::string stream = ZlibCompress(BottomUp(top, size_t(width) * pixelBytes, height));
    // Even empty input gives a non-empty zlib stream, so an empty one can only mean failure.
    if (stream.empty()) return {};
    return TxbRaw(width, height, type, stream, palette);
}

} // namespace

std::string TxbRaw(int width, int height, int type, const std::string& stream,
                   const std::vector<uint32_t>& palette) {
    std::string s = "TXB ";
    Put16(s, static_cast<uint32_t>(width));
    Put16(s, static_cast<uint32_t>(height));
    Put8(s, static_cast<uint32_t>(type));
    // Nine bytes are written by now, so 23 zeros follow.
    s.append(kHeaderBytes - s.size(), '\0');
    if (type == 1) {
        for (int i = 0; i < kPaletteEntries; ++i) {
            // Entries past 256 are dropped and missing ones become zero, which keeps the stream at
            // offset 32 + 1024.
            const uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
            Put8(s, c >> 24); // alpha, red, green, blue
            Put8(s, c >> 16);
            Put8(s, c >> 8);
            Put8(s, c);
        }
    }
    return s + stream;
}

std::string TxbArgb(int width, int height, const std::vector<uint32_t>& argb) {
    std::string top;
    top.reserve(argb.size() * 4);
    for (uint32_t c : argb) {
        // 0x11223344 goes out as 44 33 22 11, the reverse of a palette entry's order.
        Put16(top, c & 0xFFFF); // blue, green, red, alpha
        Put16(top, c >> 16);
    }
    return Packed(width, height, 3, top, 4);
}

std::string Txb1555(int width, int height, const std::vector<uint16_t>& pixels) {
    std::string top;
    top.reserve(pixels.size() * 2);
    for (uint16_t p : pixels)
        Put16(top, p);
    return Packed(width, height, 2, top, 2);
}

std::string TxbIndexed(int width, int height, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& indices) {
    const std::string top(indices.begin(), indices.end());
    return Packed(width, height, 1, top, 1, palette);
}

} // namespace txbwriter
