// The maps of the world: the static map table, the current map's cell grid and minimap
// placement, and the map loader that reads a map's grid, minimap picture and terrain.
#pragma once

#include "platform/win.h"
#include "world/world.h"

#include <cstddef>

// One row of the map table: names and the minimap picture's sizes.
struct MapRecord {
    char m_szName[24]; // the map's name
    char m_szFile[24]; // base name of its files under "Map"
    float m_fWidth;    // width of the minimap texture in pixels
    float m_fHeight;   // its height
    float m_fMiniW;    // width of the picture in the texture's top-left corner
    float m_fMiniH;    // its height
};
static_assert(sizeof(MapRecord) == 64, "64 bytes of static data per map");

constexpr int kMapCount = 34; // maps 0..33
extern const MapRecord aMaps[kMapCount];
extern int iMapNumber; // the current map, chosen by the character screen or a map change
// The current map's row, or null when iMapNumber names no map.
const MapRecord* MapCurrent();

// ---- Cell grid ---------------------------------------------------------------------------
// One byte per cell, row after row, iMapCellsW cells a row (pMapCells is declared with the
// world). Cell (column c, row r) is the 1 x 1 square centred on world (c, r); value 1 marks a
// cell the player may click to walk to or aim a ground skill at.
extern int iMapCellsW, iMapCellsH;
constexpr BYTE kMapCellOpen = 1;
// The cell index of a world coordinate: rounded to the nearest whole number, halves away
// from zero (10.4 -> 10, 7.6 -> 8, -0.5 -> -1). Numbers beyond any grid (NaN included) give
// a cell outside every grid.
int MapCellRound(float coordinate);
// The value of the cell (column, row), 0 outside the grid or without one.
BYTE MapCellValue(int column, int row);
// How the grid gets its block: GlobalAlloc of a fixed block by default (it is given back with
// GlobalFree). Tests put an allocator here that fails.
extern void* (*pfnMapCellsAlloc)(size_t bytes);

// ---- Minimap placement -----------------------------------------------------------------
// The minimap picture is drawn centred on (705, 94) with its larger side 149 pixels long.
constexpr float kMinimapSide = 149.0f;
constexpr float kMinimapCentreX = 705.0f, kMinimapCentreY = 94.0f;
extern float fMinimapScale;        // screen pixels per picture pixel
extern float fMiniMapX, fMiniMapY; // top-left corner of the picture on the screen
extern float fMapToMinimap;        // screen pixels per cell
extern int iMinimapTex;            // texture-cache slot of the minimap picture, -1 when none
// The scale and corner of map m's picture (0..33), and the minimap sprite's rectangle when
// the sprite exists; nothing for another number.
void MapMinimapPlace(int map);

// ---- Loading ---------------------------------------------------------------------------
// Loads map iMapNumber: its cell grid "Map\<file>.blk", its minimap picture and its terrain,
// moving the loading bar to 20, 25, 35 and 45 on the way. 1 on success; 0 with a line in the
// error log when the grid or the terrain cannot be had or the number names no map. A minimap
// picture that does not load only leaves the minimap empty.
DWORD MapLoad();

// The loading bar's frames, through one table so that tests can watch them: the loading
// screen of the first entry into the world and the one over the last frame of a map change.
struct MapLoadingCalls {
    void (*m_pScreen)(float percent);
    void (*m_pSnapshot)(float percent);
};
extern MapLoadingCalls stMapLoadingCalls;
extern const MapLoadingCalls kMapLoadingCallsInterface; // the interface's own screens
