// A PNG writer for pictures the tests leave behind (the back buffer after a drawing test),
// and a reader for exactly what it writes, so that a test can check its own file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels (0x??RRGGBB, row after row, the top row first) as an 8-bit
// RGB PNG; false when the file cannot be written.
bool PngWriteXrgb(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                  int height);
// Reads a PNG written by PngWriteXrgb (8-bit RGB, no interlace) back into 0xFFRRGGBB pixels;
// false for anything else, a bad checksum or a short file.
bool PngReadXrgb(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);
