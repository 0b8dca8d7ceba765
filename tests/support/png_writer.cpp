// PNG by hand: signature, IHDR, one IDAT of zlib-compressed rows (filter 0 on every row) and
// IEND, each chunk with its CRC-32.
#include "tests/support/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores numbers with the high byte first: 800 becomes 00 00 03 20.
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened before the shift, since a byte of 0x80 or more moved up 24 bits would
    // overflow an int. The caller makes sure four bytes are there.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers type and data but not the length. An offset is kept instead of a pointer
    // because the inserts may move the buffer.
    const size_t typeAt = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out->data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutU32(out, static_cast<uint32_t>(crc));
}

bool FileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    // Appends to what the caller passes in. An empty file returns true with nothing added.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes->insert(bytes->end(), buf, buf + n);
    fclose(f);
    return true;
}

} // namespace

bool PngWriteXrgb(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                  int height) {
    // A longer pixel buffer is accepted and its tail ignored; a shorter one is refused before
    // anything is read.
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    std::vector<uint8_t> raw;
    // One filter byte plus three bytes a pixel: 800 x 600 needs 600 * 2401 = 1440600 bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return false;
    // compress2 has replaced the upper bound in packedSize with the real size, so the unused tail
    // is cut off here.
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    PutU32(&header, static_cast<uint32_t>(width));
    PutU32(&header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, filter 0, no interlace

    std::vector<uint8_t> file(kSignature, kSignature + 8);
    PutChunk(&file, "IHDR", header);
    PutChunk(&file, "IDAT", packed);
    PutChunk(&file, "IEND", {});
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // catches errors that appear on flushing.
    return fclose(f) == 0 && ok;
}

bool PngReadXrgb(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
    std::vector<uint8_t> b;
    if (!FileBytes(path, &b) || b.size() < 8 || memcmp(b.data(), kSignature, 8) != 0) return false;
    size_t at = 8;
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> packed;
    bool ended = false;
    while (!ended) {
        // Twelve bytes are the least a chunk takes: length, type and checksum. The loop never
        // moves past the end, so the subtraction can't wrap, and a file that stops before IEND
        // fails here.
        if (b.size() - at < 12) return false;
        const uint32_t len = GetU32(&b[at]);
        // Compared by subtraction, so that a huge length can't overflow a sum.
        if (b.size() - at - 12 < len) return false;
        const uint8_t* type = &b[at + 4];
        const uint8_t* data = &b[at + 8];
        uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + len);
        if (GetU32(data + len) != static_cast<uint32_t>(crc)) return false;
        if (memcmp(type, "IHDR", 4) == 0) {
            // Takes just the writer's format: 8 bits, RGB, not interlaced.
            if (len != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
            w = GetU32(data), h = GetU32(data + 4);
        } else if (memcmp(type, "IDAT", 4) == 0) {
            // Appended, so image data split over several chunks is joined before unpacking.
            packed.insert(packed.end(), data, data + len);
        } else if (memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + len;
    }
    // Also catches a file without IHDR, where both are still 0. The upper limit bounds the buffer
    // allocated next.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    const size_t rowBytes = 1 + static_cast<size_t>(w) * 3;
    std::vector<uint8_t> raw(rowBytes * h);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        rawSize != raw.size())
        return false;
    pixels->assign(static_cast<size_t>(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = &raw[y * rowBytes];
        if (row[0] != 0) return false; // only what the writer writes
        for (uint32_t x = 0; x < w; ++x) {
            // The unused top byte comes back as FF whatever the written pixel held there.
            const uint8_t* p = row + 1 + x * 3;
            (*pixels)[y * w + x] = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
    }
    *width = static_cast<int>(w), *height = static_cast<int>(h);
    return true;
}
