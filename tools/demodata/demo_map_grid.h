// The demo maps' cell grids and minimap pictures, made from the same layout as their terrain
// (tools/demodata/demo_maps.h): a cell is open where the ground is open and closed under
// walls and fences, and the minimap shows the floor, the walls and the fences where the
// client's minimap puts the map's points.
//
// The grid has one cell per unit of the map, 256 x 256. The minimap picture has the size the
// client's map table gives for the map, in the top-left corner of a texture of the table's
// size; it shows the map at the scale the minimap uses for the grid (the picture's larger side
// over the grid's), north (high rows) at the top, so a picture that is not square shows the
// map cut short on its narrower side: map 10's 332 x 310 leaves out the southmost 17 rows.
#pragma once

#include "tools/demodata/demo_maps.h"

#include <cstdint>
#include <string>
#include <vector>

// The cells, row 0 first: 1 on open ground, 0 under a feature.
std::vector<uint8_t> DemoMapCells(const DemoMap& map);
// The ".blk" file of the map.
std::string DemoMapGridBytes(const DemoMap& map);
// The minimap picture, A8R8G8B8 top row first, the texture's size (clear outside the picture);
// false when the map has no row in the client's table.
bool DemoMapMinimapPaint(const DemoMap& map, std::vector<uint32_t>* argb, int* width, int* height);
bool DemoMapMinimapBuild(const DemoMap& map, std::string* out); // its TXB file
// Writes "Map/<file>.blk" and "Map/<file>.txb" for every demo map under root (the folder must
// exist); false with *error set when one cannot be built or written.
bool DemoMapGridsWrite(const std::string& root, std::string* error);
