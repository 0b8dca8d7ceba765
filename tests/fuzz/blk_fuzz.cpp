// The cell grid reader on any bytes: the file is map 10's grid, MapLoad reads it (nothing
// else of the map is there, so the load then stops at the terrain), and the cells of the kept
// grid are read back, its last one included, so that sizes the file does not hold show as a
// read outside the block.
#include "tests/fuzz/fuzz.h"
#include "tests/support/fixtures.h"
#include "tools/demodata/blk_writer.h"
#include "tools/demodata/demo_map_grid.h"

#include "world/map.h"

#include <string>
#include <vector>

namespace {

// A scratch folder with a "Map" folder, entered as the current directory for the whole run.
bool Ready() {
    static ScratchDir* dir = [] {
        auto* d = new ScratchDir;
        d->Write("Map/.keep", "");
        d->Enter();
        return d;
    }();
    return dir != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Ready()) return 0;
    fuzz::WriteScratch("Map/10ArminVillage.blk", data, size);
    iMapNumber = 10;
    MapLoad();
    if (pMapCells) {
        unsigned sum = MapCellValue(iMapCellsW - 1, iMapCellsH - 1);
        for (int r = 0; r < iMapCellsH && r < 8; ++r)
            for (int c = 0; c < iMapCellsW && c < 8; ++c)
                sum += MapCellValue(c, r);
        sum += pMapCells[static_cast<size_t>(iMapCellsW) * iMapCellsH - 1];
        volatile unsigned keep = sum;
        (void)keep;
        GlobalFree(pMapCells);
        pMapCells = nullptr;
        iMapCellsW = iMapCellsH = 0;
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using blkwriter::BlkBytes;
    // Three rows of the demo village, walls and all.
    const std::vector<uint8_t> village = DemoMapCells(kDemoMaps[0]);
    const std::string rows(village.begin() + 256 * 88, village.begin() + 256 * 91);
    return {BlkBytes(3, 2, std::string("\1\0\1\1\1\0", 6)), BlkBytes(1, 1, "\1"),
            BlkBytes(5, 4, std::string(20, '\1') + "tail"), BlkBytes(256, 3, rows)};
}
