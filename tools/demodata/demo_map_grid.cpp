// The demo maps' cell grids and minimap pictures.
#include "tools/demodata/demo_map_grid.h"

#include "tools/demodata/blk_writer.h"
#include "tools/demodata/demodata.h"
#include "world/map.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct Rgb {
    int r, g, b;
};

// The floors as the minimap shows them: the mean colour of each floor texture, about.
Rgb GroundColour(DemoGround g) {
    switch (g) {
    case DemoGround::Grass:
        return {78, 142, 52};
    case DemoGround::Earth:
        return {138, 98, 62};
    case DemoGround::Stone:
        return {150, 150, 146};
    case DemoGround::Rock:
        return {142, 132, 120};
    case DemoGround::Moss:
        return {58, 106, 50};
    }
    return {0, 0, 0};
}
constexpr Rgb kWallColour = {64, 56, 52};
constexpr Rgb kFenceColour = {190, 136, 78};

// Scales each channel by light, drops the fraction and packs an opaque colour. The clamp matters
// once light passes 1, since a channel over 255 would spill into its neighbour's bits. A light of
// 240 / 190 turns 150 into 189.
uint32_t Pack(const Rgb& c, float light) {
    auto ch = [light](int v) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>(v * light), 0, 255));
    };
    return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// The colour of the map at world (x, y): the feature on its cell, or the floor under the light.
uint32_t MapColour(const DemoMap& map, float x, float y) {
    // Rounds instead of truncating because a feature's rectangle reaches half a unit beyond its
    // cell numbers: x = 87.6 already belongs to column 88.
    const int column = static_cast<int>(std::lround(x)), row = static_cast<int>(std::lround(y));
    if (const DemoMapFeature* f = DemoMapFeatureAt(map, column, row))
        return Pack(f->kind == DemoFeatureKind::Wall ? kWallColour : kFenceColour, 1.0f);
    const int last = kDemoMapPatches - 1;
    // Patches start at whole multiples of 16, so the floor goes by truncated coordinates. The
    // clamps here and below keep a point on the map's edge within the last patch and the last
    // light pixel.
    const int px = std::clamp(static_cast<int>(x) / kDemoMapPatchUnits, 0, last);
    const int py = std::clamp(static_cast<int>(y) / kDemoMapPatchUnits, 0, last);
    const int lx = std::clamp(static_cast<int>(x), 0, kDemoLightMapSize - 1);
    const int ly = std::clamp(static_cast<int>(y), 0, kDemoLightMapSize - 1);
    // The light map's grey runs about 120 to 240; the minimap keeps its middle as it is.
    const float light = DemoMapLight(map, lx, ly) / 190.0f;
    return Pack(GroundColour(DemoMapFloorGround(map, px, py)), light);
}

bool FileWrite(const std::string& path, const std::string& bytes, std::string* error) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot create " + path + ": " + strerror(errno);
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result counts because buffered bytes may fail to reach the disk only at that moment.
    ok = fclose(f) == 0 && ok;
    if (!ok) *error = "cannot write " + path;
    return ok;
}

} // namespace

// Asks for the feature cell by cell, so the gaps between wall pieces stay open: in map 10, row 98
// is closed at columns 88..92 and 96..100, and the door at 93..95 is open.
std::vector<uint8_t> DemoMapCells(const DemoMap& map) {
    std::vector<uint8_t> cells(size_t(kDemoMapUnits) * kDemoMapUnits);
    for (int row = 0; row < kDemoMapUnits; ++row)
        for (int column = 0; column < kDemoMapUnits; ++column)
            cells[size_t(row) * kDemoMapUnits + column] =
                DemoMapFeatureAt(map, column, row) ? 0 : kMapCellOpen;
    return cells;
}

std::string DemoMapGridBytes(const DemoMap& map) {
    const std::vector<uint8_t> cells = DemoMapCells(map);
    return blkwriter::BlkBytes(kDemoMapUnits, kDemoMapUnits,
                               std::string(cells.begin(), cells.end()));
}

bool DemoMapMinimapPaint(const DemoMap& map, std::vector<uint32_t>* argb, int* width, int* height) {
    // The number indexes aMaps directly, so it has to be checked before the row is taken.
    if (map.number < 0 || map.number >= kMapCount) return false;
    const MapRecord& row = aMaps[map.number];
    // w and h are the texture's size, pw and ph the picture's. The picture must fit inside the
    // texture, as the loops below write pw pixels into rows of w.
    const int w = static_cast<int>(row.m_fWidth), h = static_cast<int>(row.m_fHeight);
    const int pw = static_cast<int>(row.m_fMiniW), ph = static_cast<int>(row.m_fMiniH);
    // Picture pixels per cell: what the client's minimap scale and cell scale give together.
    const float perCell = std::max(row.m_fMiniW, row.m_fMiniH) / kDemoMapUnits;
    argb->assign(size_t(w) * h, 0);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const float wx = (x + 0.5f) / perCell;
            // The half samples the pixel's centre, and the subtraction puts north at the top. For
            // a 332 x 310 picture perCell is about 1.297, so row 0 shows y = 255.6 and row 309
            // shows y = 17.3.
            const float wy = kDemoMapUnits - (y + 0.5f) / perCell;
            (*argb)[size_t(y) * w + x] = MapColour(map, wx, wy);
        }
    *width = w;
    *height = h;
    return true;
}

bool DemoMapMinimapBuild(const DemoMap& map, std::string* out) {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    // The && also sets the order: w, h and argb are filled by the painting before they are passed
    // on.
    return DemoMapMinimapPaint(map, &argb, &w, &h) && DemoTxbBuild(w, h, argb, out);
}

bool DemoMapGridsWrite(const std::string& root, std::string* error) {
    for (size_t i = 0; i < kDemoMapCount; ++i) {
        const DemoMap& map = kDemoMaps[i];
        const std::string base = root + "/Map/" + map.file;
        // A failure ends the run at once, and files written before it stay on disk.
        if (!FileWrite(base + ".blk", DemoMapGridBytes(map), error)) return false;
        std::string bytes;
        if (!DemoMapMinimapBuild(map, &bytes)) {
            *error = std::string("cannot build the minimap of ") + map.file;
            return false;
        }
        if (!FileWrite(base + ".txb", bytes, error)) return false;
    }
    return true;
}
