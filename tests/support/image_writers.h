// Writers of the image files the client reads (TXB, TGA, PCX, BMP) for fixtures and demo
// data. Pictures are given top row first, as they appear on screen; each writer stores the
// rows in its file's own order. Colours are A8R8G8B8 values (0xAARRGGBB).
#pragma once

#include "engine/image.h"
#include "tools/demodata/txb_writer.h"
#include "tools/demodata/zlib_stream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace imagewriters {

// TXB files and zlib streams come from the writers the demo data uses.
using ::ZlibCompress;
using txbwriter::Txb1555;
using txbwriter::TxbArgb;
using txbwriter::TxbIndexed;
using txbwriter::TxbRaw;

// ---- TGA ---------------------------------------------------------------------------------
// Uncompressed true colour of depth 16 (pixels as 1-5-5-5 values in the low 16 bits), 24
// (alpha dropped) or 32, stored bottom row first. `descriptor` is written as given.
std::string TgaTrueColor(int width, int height, int depth, const std::vector<uint32_t>& pixels,
                         int descriptor = 0, const std::string& imageId = "");
// Colour-mapped, 8-bit indices, 24-bit map entries (the map's colours as 0xRRGGBB).
std::string TgaColorMapped(int width, int height, const std::vector<uint32_t>& map,
                           const std::vector<uint8_t>& indices);
// Header only (18 bytes) with the fields given; callers append what they want.
std::string TgaHeaderBytes(int idLength, int mapType, int imageType, int mapLength, int entrySize,
                           int width, int height, int depth, int descriptor = 0);

// ---- PCX ---------------------------------------------------------------------------------
// 24-bit run-length PCX as the screenshot writer makes it: runs of up to 63 within a plane
// line; a lone byte with both top bits set is escaped with 0xC1. Plane lines are padded to
// bytesPerLine (0: the width rounded up to an even number) with zeros.
std::string Pcx24(int width, int height, const std::vector<uint32_t>& rgb, int bytesPerLine = 0,
                  int xMin = 0, int yMin = 0);
// The 128-byte header alone.
std::string PcxHeaderBytes(int xMin, int yMin, int xMax, int yMax, int bytesPerLine,
                           int bitsPerPlane = 8, int planes = 3);

// ---- BMP ---------------------------------------------------------------------------------
// Windows bitmap with a 40-byte header: 24 or 32 bits (BI_RGB, alpha byte written but not
// declared), bottom-up unless topDown.
std::string BmpTrueColor(int width, int height, int bits, const std::vector<uint32_t>& argb,
                         bool topDown = false);
// 8-bit (or 4- or 1-bit) paletted bitmap.
std::string BmpIndexed(int width, int height, int bits, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& indices);
// 32-bit bitmap with BI_BITFIELDS masks 0x00FF0000, 0x0000FF00, 0x000000FF and an alpha mask
// 0xFF000000 in a 108-byte header.
std::string BmpArgbBitFields(int width, int height, const std::vector<uint32_t>& argb);

// ---- PPM (the input we hand to other programs) -------------------------------------------
std::string PpmBytes(int width, int height, const std::vector<uint32_t>& rgb);

} // namespace imagewriters

// A surface in memory to read pictures into: its pitch is wider than a row and every byte
// starts as 0xCD, so a write outside the picture (or any write at all) shows.
class MemorySurface {
  public:
    MemorySurface(UINT width, UINT height, DWORD format, UINT padBytes = 12)
        : bpp_(ImageFormatBytes(format)), pitch_(width * bpp_ + padBytes),
          bytes_(size_t(pitch_) * height, 0xCD) {
        surface_ = {bytes_.data(), static_cast<int>(pitch_), width, height};
    }
    const ImageSurface& surface() const { return surface_; }
    // The pixel at (x, y), a 16-bit format's in the low half.
    uint32_t Pixel(UINT x, UINT y) const {
        uint32_t v = 0;
        memcpy(&v, bytes_.data() + size_t(y) * pitch_ + size_t(x) * bpp_, bpp_);
        return v;
    }
    // The top-left width x height pixels, row by row.
    std::vector<uint32_t> Pixels(UINT width, UINT height) const {
        std::vector<uint32_t> out;
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }
    // Whether every byte outside the top-left width x height pixels is as it started.
    bool UntouchedOutside(UINT width, UINT height) const {
        for (size_t i = 0; i < bytes_.size(); ++i) {
            size_t y = i / pitch_, x = i % pitch_;
            bool inside = y < height && x < size_t(width) * bpp_;
            if (!inside && bytes_[i] != 0xCD) return false;
        }
        return true;
    }
    bool Untouched() const { return UntouchedOutside(0, 0); }

  private:
    UINT bpp_;
    UINT pitch_;
    std::vector<uint8_t> bytes_;
    ImageSurface surface_;
};
