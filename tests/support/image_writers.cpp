/*
 * Builds small TGA, PCX, BMP and PPM files in memory as byte strings, so image readers can be
 * tested on known pixels. Callers pass pixels with the top row first, and each writer reorders,
 * pads or compresses them as its format needs. Multi-byte fields go through the little-endian Put
 * helpers, and separate header builders let a test make headers with unusual values. The pixel
 * vectors must hold width x height entries, as their sizes are not checked.
 */
#include "tests/support/image_writers.h"

#include <algorithm>

namespace imagewriters {

namespace {

void Put8(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
}
// Low byte first: 0x1234 becomes 34 12.
void Put16(std::string& s, int v) {
    Put8(s, v);
    Put8(s, v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<int>(v & 0xFFFF));
    Put16(s, static_cast<int>(v >> 16));
}

// Rows of `rowBytes` bytes from `top` (top row first) in bottom-first order.
std::string BottomUp(const std::string& top, size_t rowBytes, int height) {
    std::string out;
    for (int y = height - 1; y >= 0; --y)
        out += top.substr(static_cast<size_t>(y) * rowBytes, rowBytes);
    return out;
}

} // namespace

// The fields add up to the 18 bytes of a TGA header; idLength must match the image ID that the
// caller appends after it.
std::string TgaHeaderBytes(int idLength, int mapType, int imageType, int mapLength, int entrySize,
                           int width, int height, int depth, int descriptor) {
    std::string s;
    Put8(s, idLength);
    Put8(s, mapType);
    Put8(s, imageType);
    Put16(s, 0); // first map entry
    Put16(s, mapLength);
    Put8(s, entrySize);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, width);
    Put16(s, height);
    Put8(s, depth);
    Put8(s, descriptor);
    return s;
}

std::string TgaTrueColor(int width, int height, int depth, const std::vector<uint32_t>& pixels,
                         int descriptor, const std::string& imageId) {
    std::string top;
    for (uint32_t c : pixels) {
        if (depth == 16) {
            // A 16-bit pixel is written as given, so the caller passes it already packed.
            Put16(top, static_cast<int>(c));
        } else {
            // Stored as blue, green, red, with alpha last at 32 bits only.
            Put8(top, c);
            Put8(top, c >> 8);
            Put8(top, c >> 16);
            if (depth == 32) Put8(top, c >> 24);
        }
    }
    std::string s = TgaHeaderBytes(static_cast<int>(imageId.size()), 0, 2, 0, 0, width, height,
                                   depth, descriptor);
    // The image ID sits between header and pixels. Rows are flipped to bottom first whatever the
    // descriptor says.
    return s + imageId + BottomUp(top, size_t(width) * (depth / 8), height);
}

std::string TgaColorMapped(int width, int height, const std::vector<uint32_t>& map,
                           const std::vector<uint8_t>& indices) {
    // Map type 1 and image type 1 mean an uncompressed colour-mapped image, here with 24-bit map
    // entries and 8-bit indices. The map comes before the indices.
    std::string s = TgaHeaderBytes(0, 1, 1, static_cast<int>(map.size()), 24, width, height, 8);
    for (uint32_t c : map) {
        Put8(s, c); // blue, green, red
        Put8(s, c >> 8);
        Put8(s, c >> 16);
    }
    std::string top(indices.begin(), indices.end());
    return s + BottomUp(top, size_t(width), height);
}

std::string PcxHeaderBytes(int xMin, int yMin, int xMax, int yMax, int bytesPerLine,
                           int bitsPerPlane, int planes) {
    std::string s;
    Put8(s, 10); // maker
    Put8(s, 5);  // version
    Put8(s, 1);  // run-length encoding
    Put8(s, bitsPerPlane);
    Put16(s, xMin);
    Put16(s, yMin);
    Put16(s, xMax);
    Put16(s, yMax);
    Put16(s, 72);
    Put16(s, 72);
    s.append(48, '\0'); // 16-colour palette
    Put8(s, 0);
    Put8(s, planes);
    Put16(s, bytesPerLine);
    Put16(s, 1);
    // The fields above take 70 bytes; zeros fill the header up to its fixed 128.
    s.resize(128, '\0');
    return s;
}

std::string Pcx24(int width, int height, const std::vector<uint32_t>& rgb, int bytesPerLine,
                  int xMin, int yMin) {
    // Zero asks for the width rounded up to an even number: 5 gives 6. A value passed in must be
    // at least the width.
    if (bytesPerLine == 0) bytesPerLine = (width + 1) & ~1;
    // The maximum corner is inclusive, hence the minus one: width 8 from xMin 0 ends at 7.
    std::string s = PcxHeaderBytes(xMin, yMin, xMin + width - 1, yMin + height - 1, bytesPerLine);
    for (int y = 0; y < height; ++y) {
        // Each row is stored as a full line of red, then green, then blue; the shifts are 16, 8
        // and 0. Bytes past the width stay zero and are encoded with the rest.
        for (int plane = 0; plane < 3; ++plane) {
            std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine), 0);
            for (int x = 0; x < width; ++x)
                line[x] = static_cast<uint8_t>(rgb[size_t(y) * width + x] >> (16 - 8 * plane));
            for (size_t i = 0; i < line.size();) {
                size_t run = 1;
                // A run stops at the end of its plane's line, and at 63 because the count has only
                // the low six bits of its byte.
                while (i + run < line.size() && run < 63 && line[i + run] == line[i])
                    ++run;
                // A byte with both top bits set would be read as a count, so even a single one
                // needs a prefix. Five 0x20 bytes give C5 20, one 0x20 gives 20, and one 0xC8
                // gives C1 C8.
                if (run > 1 || (line[i] & 0xC0) == 0xC0) Put8(s, 0xC0 + static_cast<int>(run));
                Put8(s, line[i]);
                i += run;
            }
        }
    }
    return s;
}

namespace {

// extra follows the first 40 header bytes. With a 40-byte header it is the palette after the
// header; with a longer one it is the start of the header's remaining fields.
std::string BmpFile(int width, int height, int bits, uint32_t compression, int headerSize,
                    const std::string& extra, const std::string& rows) {
    std::string info;
    Put32(info, static_cast<uint32_t>(headerSize));
    Put32(info, static_cast<uint32_t>(width));
    Put32(info, static_cast<uint32_t>(height));
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, compression);
    Put32(info, static_cast<uint32_t>(rows.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, 0);
    Put32(info, 0);
    std::string body = info + extra;
    // Pads a long header with zeros but never cuts a palette: 16 mask bytes grow to 108 in all,
    // while 40 plus 1024 palette bytes stay 1064.
    body.resize(std::max(body.size(), size_t(headerSize)), '\0');
    std::string s = "BM";
    Put32(s, static_cast<uint32_t>(14 + body.size() + rows.size()));
    Put32(s, 0);
    // Offset of the pixels from the start of the file: 14 + 40 = 54 when there is no palette.
    Put32(s, static_cast<uint32_t>(14 + body.size()));
    return s + body + rows;
}

// Rows are padded to four bytes. Width 3 at 24 bits is 72 bits: (72 + 31) / 32 = 3, times 4 gives
// 12 bytes for 9 bytes of pixels.
size_t BmpStride(int width, int bits) {
    return (size_t(width) * bits + 31) / 32 * 4;
}

} // namespace

std::string BmpTrueColor(int width, int height, int bits, const std::vector<uint32_t>& argb,
                         bool topDown) {
    size_t stride = BmpStride(width, bits);
    std::string rows;
    for (int i = 0; i < height; ++i) {
        int y = topDown ? i : height - 1 - i;
        std::string row;
        for (int x = 0; x < width; ++x) {
            uint32_t c = argb[size_t(y) * width + x];
            Put8(row, c);
            Put8(row, c >> 8);
            Put8(row, c >> 16);
            if (bits == 32) Put8(row, c >> 24);
        }
        row.resize(stride, '\0');
        rows += row;
    }
    // A negative height is how a BMP marks its rows as stored top first.
    return BmpFile(width, topDown ? -height : height, bits, 0, 40, "", rows);
}

std::string BmpIndexed(int width, int height, int bits, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& indices) {
    std::string pal;
    for (uint32_t c : palette)
        Put32(pal, c & 0xFFFFFF);
    size_t stride = BmpStride(width, bits);
    std::string rows;
    for (int y = height - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            int bit = x * bits;
            int v = indices[size_t(y) * width + x] & ((1 << bits) - 1);
            // Pixels fill a byte from its high bits down. At 4 bits, pixel 0 is shifted by 4 and
            // pixel 1 by 0; at 1 bit, pixel 0 lands in bit 7.
            row[bit / 8] = static_cast<char>(row[bit / 8] | (v << (8 - bits - bit % 8)));
        }
        rows += row;
    }
    std::string s = BmpFile(width, height, bits, 0, 40, pal, rows);
    // Colours used: the palette's length.
    uint32_t used = static_cast<uint32_t>(palette.size());
    // BmpFile wrote zero here, which stands for the full palette of that depth. The field is 32
    // bytes into the info header, after the 14-byte file header, so bytes 46 to 49 are patched low
    // byte first.
    for (int i = 0; i < 4; ++i)
        s[14 + 32 + i] = static_cast<char>(used >> (8 * i));
    return s;
}

// No row padding is needed, since 32-bit rows are always a multiple of four bytes.
std::string BmpArgbBitFields(int width, int height, const std::vector<uint32_t>& argb) {
    std::string rows;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            Put32(rows, argb[size_t(y) * width + x]);
    std::string masks;
    // Red, green, blue and alpha masks in header order. Compression 3 tells a reader to use them,
    // and the 108-byte header has room for the alpha mask.
    Put32(masks, 0x00FF0000);
    Put32(masks, 0x0000FF00);
    Put32(masks, 0x000000FF);
    Put32(masks, 0xFF000000);
    return BmpFile(width, height, 32, 3, 108, masks, rows);
}

// Binary PPM keeps the top row first, uses red, green, blue order and has no padding, so the
// pixels go straight through and the top byte is dropped.
std::string PpmBytes(int width, int height, const std::vector<uint32_t>& rgb) {
    std::string s = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (uint32_t c : rgb) {
        Put8(s, c >> 16);
        Put8(s, c >> 8);
        Put8(s, c);
    }
    return s;
}

} // namespace imagewriters
