// The demo's sprite canvases and their TXB files.
#include "tools/demodata/sprite_canvas.h"

#include "tools/demodata/txb_writer.h"

#include <algorithm>
#include <cmath>
#include <map>

// Paints flat shapes into a row-by-row ARGB pixel array and encodes the finished canvas as a TXB
// file. Shapes may reach past the edges: Rect clamps its ranges, and the others go through Put,
// which drops outside pixels. Nothing is blended, so a later shape covers an earlier one and
// drawing order matters. CellPacker only hands out positions; placing a picture there is a
// separate Draw call.
void SpriteCanvas::Rect(int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
            px[size_t(y) * width + x] = argb;
}

void SpriteCanvas::Ellipse(float cx, float cy, float rx, float ry, uint32_t argb) {
    if (rx <= 0 || ry <= 0) return;
    for (int y = int(std::floor(cy - ry)); y <= int(std::ceil(cy + ry)); ++y)
        for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x) {
            // Tests the pixel's centre, hence the 0.5: radius 1 around (1, 1) fills the 2 x 2
            // block from (0, 0).
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Put(x, y, argb);
        }
}

// Takes x, y pairs and closes the outline itself. Each pixel row collects where its centre line
// crosses the edges, sorts the crossings and fills between them in pairs.
void SpriteCanvas::Polygon(const std::vector<float>& xy, uint32_t argb) {
    const size_t n = xy.size() / 2;
    if (n < 3) return;
    float y0 = xy[1], y1 = xy[1];
    for (size_t i = 0; i < n; ++i)
        y0 = std::min(y0, xy[2 * i + 1]), y1 = std::max(y1, xy[2 * i + 1]);
    for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y) {
        const float sy = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ax = xy[2 * j], ay = xy[2 * j + 1], bx = xy[2 * i], by = xy[2 * i + 1];
            // Using <= on both ends counts a corner lying on the line once where the outline
            // passes through it, and skips level edges, so by - ay is never zero here.
            if ((ay <= sy) != (by <= sy)) xs.push_back(ax + (sy - ay) * (bx - ax) / (by - ay));
        }
        std::sort(xs.begin(), xs.end());
        // Crossings at 2.0 and 5.0 fill pixels 2, 3 and 4; a centre exactly on the right crossing
        // is left out, so shapes sharing an edge do not overlap.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int x = int(std::ceil(xs[k] - 0.5f)); x + 0.5f < xs[k + 1]; ++x)
                Put(x, y, argb);
    }
}

void SpriteCanvas::Line(float x0, float y0, float x1, float y1, float thickness, uint32_t argb) {
    const float r = thickness * 0.5f;
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    const int xa = int(std::floor(std::min(x0, x1) - r)), xb = int(std::ceil(std::max(x0, x1) + r));
    const int ya = int(std::floor(std::min(y0, y1) - r)), yb = int(std::ceil(std::max(y0, y1) + r));
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            const float px0 = x + 0.5f - x0, py0 = y + 0.5f - y0;
            // The nearest point's position along the segment, 0 to 1 after clamping, which is what
            // rounds the ends. A zero-length segment uses 0 and becomes a dot.
            float t = len2 > 0 ? (px0 * dx + py0 * dy) / len2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = px0 - t * dx, ey = py0 - t * dy;
            if (ex * ex + ey * ey <= r * r) Put(x, y, argb);
        }
}

void SpriteCanvas::Draw(const SpriteCanvas& src, int x, int y, bool mirror) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            const uint32_t p = src.At(mirror ? src.width - 1 - sx : sx, sy);
            // Any non-zero alpha counts, and the pixel replaces the one below whole.
            if (p >> 24) Put(x + sx, y + sy, p);
        }
}

bool CellPacker::Take(int w, int h, int* x, int* y) {
    // In a texture 64 wide, cells of 30 x 10 land at x = 1 and 32; the third would need 94, so it
    // starts a new row at y = 12.
    if (x_ + w + 1 > width_) {
        x_ = 1;
        y_ += row_ + 1;
        row_ = 0;
    }
    if (w + 2 > width_ || y_ + h + 1 > height_) return false;
    *x = x_, *y = y_;
    x_ += w + 1;
    row_ = std::max(row_, h);
    return true;
}

std::string TxbArgbBytes(const SpriteCanvas& c) {
    return txbwriter::TxbArgb(c.width, c.height, c.px);
}

std::string TxbPalettedBytes(const SpriteCanvas& c) {
    std::map<uint32_t, int> colours;
    colours[0] = 0; // the transparent background is entry 0
    for (uint32_t p : c.px) {
        if (!(p >> 24)) continue;
        // The new index is the map's size before insertion. Entry 0 counts towards the 256,
        // leaving 255 for visible colours.
        if (colours.emplace(p, static_cast<int>(colours.size())).second && colours.size() > 256)
            return {};
    }
    std::vector<uint32_t> palette(colours.size());
    for (const auto& [argb, i] : colours)
        palette[i] = argb;
    std::vector<uint8_t> indices;
    indices.reserve(c.px.size());
    // Every fully transparent pixel maps to entry 0, whatever its colour bits.
    for (uint32_t p : c.px)
        indices.push_back(static_cast<uint8_t>(p >> 24 ? colours[p] : 0));
    return txbwriter::TxbIndexed(c.width, c.height, palette, indices);
}
