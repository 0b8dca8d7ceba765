// The texture file ("*.txb"): the one writer that the tests and the demo data both use. A
// 32-byte header ("TXB ", u16 width, u16 height, u8 type, zeros), for type 1 a palette of 256
// A, R, G, B entries, then one zlib stream of the rows, bottom row first. Pictures are given
// top row first, as they appear on screen; colours are A8R8G8B8 values (0xAARRGGBB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace txbwriter {

// Type 3: 32-bit pixels (B, G, R, A in the file).
std::string TxbArgb(int width, int height, const std::vector<uint32_t>& argb);
// Type 2: 1-5-5-5 pixels.
std::string Txb1555(int width, int height, const std::vector<uint16_t>& pixels);
// Type 1: palette (up to 256 A8R8G8B8 entries, the rest zero) and 8-bit indices.
std::string TxbIndexed(int width, int height, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& indices);
// Any header with any stream, for broken files too. The palette block (1024 bytes) is
// written only for type 1; `stream` follows as it is.
std::string TxbRaw(int width, int height, int type, const std::string& stream,
                   const std::vector<uint32_t>& palette = {});

} // namespace txbwriter
