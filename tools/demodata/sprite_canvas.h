// Pictures for the demo's sprite textures: a canvas of ARGB pixels (top row first, alpha 0
// background) with the few flat shapes the figures are drawn from, a packer that hands out
// cells of a texture, and the TXB writer the sprite textures are stored with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpriteCanvas {
    int width, height;
    std::vector<uint32_t> px;
    SpriteCanvas(int w, int h, uint32_t fill = 0) : width(w), height(h), px(size_t(w) * h, fill) {}
    uint32_t At(int x, int y) const { return px[size_t(y) * width + x]; }
    void Put(int x, int y, uint32_t argb) {
        if (x >= 0 && y >= 0 && x < width && y < height) px[size_t(y) * width + x] = argb;
    }
    void Rect(int x0, int y0, int x1, int y1, uint32_t argb); // [x0, x1) x [y0, y1)
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t argb);
    void Disc(float cx, float cy, float r, uint32_t argb) { Ellipse(cx, cy, r, r, argb); }
    // A filled polygon (pixel centres inside, even-odd).
    void Polygon(const std::vector<float>& xy, uint32_t argb);
    // A segment of the given thickness with round ends.
    void Line(float x0, float y0, float x1, float y1, float thickness, uint32_t argb);
    // Copies src's opaque pixels to (x, y), mirrored left to right when asked.
    void Draw(const SpriteCanvas& src, int x, int y, bool mirror = false);
};

// Hands out w x h cells of a texture row by row, one pixel apart.
class CellPacker {
  public:
    CellPacker(int width, int height) : width_(width), height_(height) {}
    // The top-left corner of a free cell; false when the texture is full.
    bool Take(int w, int h, int* x, int* y);

  private:
    int width_, height_;
    int x_ = 1, y_ = 1, row_ = 0;
};

// TXB type 3 (A8R8G8B8 pixels, bottom row first, one zlib stream); "" when zlib fails.
std::string TxbArgbBytes(const SpriteCanvas& c);
// TXB type 1 (a palette of the canvas's colours and 8-bit indices); "" for more than 256.
std::string TxbPalettedBytes(const SpriteCanvas& c);
