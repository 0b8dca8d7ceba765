// The demo maps: one generator for everything the client reads of a map. The terrain mesh
// ("Map/<file>.mel"), its textures ("Map/Textures/<name>.txb") and its light map
// ("Map/<file>Shadow.txb") are written from here; the cell grid and the minimap come from the
// same layout (the feature table, the ground height and the floor kinds below), so that what
// is walkable, what the minimap shows and what is drawn agree.
//
// A demo map is 256 x 256 units, one cell a unit: 16 x 16 floor patches of 16 x 16 units,
// each patch 8 x 8 quads of 2 units (81 vertices, 128 triangles, wound counter-clockwise seen
// from above), base texture coordinates 0..1 across each patch and light-map coordinates
// x / 256, y / 256. Walls and fences are second-layer patches; fences are alpha-tested.
#pragma once

#include "tools/demodata/mel_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kDemoMapUnits = 256;     // the map's width and height in units (and cells)
constexpr int kDemoMapPatchUnits = 16; // a floor patch's side
constexpr int kDemoMapPatches = 16;    // floor patches across and down
constexpr int kDemoMapPatchQuads = 8;  // quads along a floor patch's side
constexpr int kDemoLightMapSize = 256; // pixels of the light map, one a unit

// What stands on a map. A feature covers the cells of columns x0..x1 and rows y0..y1 (both
// inclusive), that is the world rectangle [x0 - 0.5, x1 + 0.5] x [y0 - 0.5, y1 + 0.5].
enum class DemoFeatureKind { Wall, Fence };
struct DemoMapFeature {
    DemoFeatureKind kind;
    int x0, y0, x1, y1;
    float height; // above the ground
};

// The kinds of floor, each drawn with one texture of the map's list.
enum class DemoGround { Grass, Earth, Stone, Rock, Moss };

struct DemoMap {
    int number;       // the map's number in the client's map table
    const char* file; // base name of its files
    // The texture list of the map file, in slot order; each name is also the file name under
    // "Map/Textures/" (the .mel stores it with a folder and another ending, as a map editor
    // would, and the client keeps only the name).
    const char* const* textures;
    size_t textureCount;
    int wallTexture, fenceTexture; // slots of the list
    const DemoMapFeature* features;
    size_t featureCount;
};

// The two demo maps: 10 "10ArminVillage" (a village of three houses round a paved square on
// gentle grass hills, with earth roads and fenced gardens) and 1 "01DragonMt" (rock and moss
// mountains with a walled ruin and a fenced camp).
extern const DemoMap kDemoMaps[];
extern const size_t kDemoMapCount;
const DemoMap* DemoMapFind(int number); // null for a map without demo data

// ---- The layout (for the mesh, the cell grid and the minimap) --------------------------
// The ground's height at a world point (the mesh samples it every 2 units).
float DemoMapGroundHeight(const DemoMap& map, float x, float y);
// The floor of patch (px, py), 0..15 each, and its texture slot.
DemoGround DemoMapFloorGround(const DemoMap& map, int px, int py);
int DemoMapFloorTexture(const DemoMap& map, int px, int py);
// The feature on the cell (column, row), or null when the cell is open ground.
const DemoMapFeature* DemoMapFeatureAt(const DemoMap& map, int column, int row);
// The light map's grey level (0 dark .. 255 lit) at pixel (x, y), that is at world (x, y).
uint8_t DemoMapLight(const DemoMap& map, int x, int y);

// ---- Files -----------------------------------------------------------------------------
melwriter::Mesh DemoMapMesh(const DemoMap& map);
bool DemoMapLightMapBuild(const DemoMap& map, std::string* out); // the TXB file
// The TXB file of one map texture by its name; false for another name.
bool DemoMapTextureBuild(const char* name, std::string* out);
// Writes "Map/<file>.mel", "Map/<file>Shadow.txb" for every demo map and every texture they
// name into "Map/Textures/" under root (the folders must exist); false with *error set when a
// file cannot be built or written.
bool DemoMapsWrite(const std::string& root, std::string* error);

// A mesh of just under 8 MB (the most the client reads) for the load benchmark: floor
// patches of the demo kind laid 34 to a row over the hills of map 10, with its textures and
// light map.
melwriter::Mesh DemoBenchMesh();
