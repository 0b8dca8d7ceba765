// The map table, the cell grid and the map loader.
//
// The grid file comes from the game's data and is trusted no further than its bytes: its
// sizes are multiplied in 64 bits and must be held by the file before a block is sized by
// them, and an empty grid is refused (the minimap divides by its larger side). A map number
// that names no row of the table fails the load instead of reading past the table.
#include "world/map.h"

#include "engine/screen_quad.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"
#include "ui/ui_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The rows in map order: name, file base name, texture width and height, picture width and
// height.
const MapRecord aMaps[kMapCount] = {
    {"UnKnown", "00UnKnown", 64, 64, 37, 34},
    {"DragonMt", "01DragonMt", 512, 512, 310, 332},
    {"HolySpiritMt", "02HolySpiritMt", 512, 512, 332, 310},
    {"Frontier", "03Frontier", 512, 512, 269, 267},
    {"KumuFortress", "04KumuFortress", 512, 512, 266, 266},
    {"BraveBridge", "05BraveBridge", 512, 256, 266, 223},
    {"StillPlain", "06StillPlain", 512, 512, 266, 268},
    {"OrcPost", "07OrcPost", 512, 256, 431, 200},
    {"OrcFortress", "08OrcFortress", 512, 512, 324, 267},
    {"DragonField", "09DragonField", 512, 512, 331, 332},
    {"ArminVillage", "10ArminVillage", 512, 512, 332, 310},
    {"AWForest", "11AWForest", 512, 512, 343, 288},
    {"AWGrassland", "12AWGrassland", 512, 512, 266, 267},
    {"WindShrine", "13WindShrine", 512, 512, 266, 266},
    {"WKGrassland", "14WKGrassland", 512, 512, 268, 267},
    {"AEForest", "15AEForest", 512, 512, 332, 354},
    {"TimBridge", "16TimBridge", 512, 512, 267, 266},
    {"Emita", "17Emita", 512, 512, 332, 321},
    {"EIBridge", "18EIBridge", 512, 512, 310, 311},
    {"Ikato", "19Ikato", 512, 512, 267, 266},
    {"IJGrassland", "20IJGrassland", 512, 256, 266, 223},
    {"Jalevia", "21Jalevia", 512, 512, 321, 376},
    {"JFGrassland", "22JFGrassland", 256, 512, 222, 288},
    {"Farca", "23Farca", 512, 512, 310, 310},
    {"DeathDesert", "24DeathDesert", 512, 512, 288, 288},
    {"PoisonSwamp", "25PoisonSwamp", 512, 512, 266, 288},
    {"Casro", "26Casro", 1, 1, 1, 1},
    {"RemainsCastle", "27RemainsCastle", 512, 512, 288, 321},
    {"MistForest", "28MistForest", 512, 512, 266, 287},
    {"SealTemple", "29SealTemple", 512, 512, 321, 321},
    {"MirrorLake", "30MirrorLake", 512, 512, 310, 310},
    {"Prison", "31PrisonA", 128, 128, 111, 111},
    {"TofuIsland", "32TofuIsland", 512, 512, 310, 310},
    {"SantaVillage", "33SantaVillage", 256, 256, 155, 155},
};

int iMapNumber;
BYTE* pMapCells;
int iMapCellsW, iMapCellsH;
float fMinimapScale;
float fMiniMapX, fMiniMapY;
float fMapToMinimap;
int iMinimapTex = -1;

namespace {

void* CellsAllocFixed(size_t bytes) {
    return GlobalAlloc(GMEM_FIXED, bytes);
}

constexpr size_t kGridHeaderBytes = 8;
constexpr size_t kLogBytes = 256;
constexpr size_t kPathBytes = MAX_PATH + 64;
constexpr float kCellLimit = 2.0e9f; // beyond every grid, still inside an int

// Minimap alpha by the minimap mode: faint, half and (any other mode) opaque.
DWORD MinimapAlpha(int mode) {
    return mode == 1 ? 127u : mode == 2 ? 191u : 255u;
}

void CellGridFree() {
    if (pMapCells) GlobalFree(pMapCells);
    pMapCells = nullptr;
    iMapCellsW = iMapCellsH = 0;
}

enum class GridRead { Ok, Missing, Broken, NoMemory };

DWORD U32(const BYTE* p) {
    DWORD v;
    memcpy(&v, p, 4);
    return v;
}

// The grid file: two sizes, then that many cells; the file must hold them all.
GridRead CellGridRead(const char* path) {
    FILE* f = FileOpen(path, "rb");
    if (!f) return GridRead::Missing;
    BYTE head[kGridHeaderBytes];
    GridRead result = GridRead::Broken;
    if (fread(head, 1, sizeof head, f) == sizeof head && fseek(f, 0, SEEK_END) == 0) {
        const long end = ftell(f);
        const DWORD w = U32(head), h = U32(head + 4);
        const uint64_t cells = uint64_t{w} * h;
        const uint64_t held = end > 0 ? static_cast<uint64_t>(end) - kGridHeaderBytes : 0;
        const bool sizesFit = w <= static_cast<DWORD>(INT_MAX) &&
                              h <= static_cast<DWORD>(INT_MAX) && cells <= SIZE_MAX;
        if (cells > 0 && cells <= held && sizesFit &&
            fseek(f, static_cast<long>(kGridHeaderBytes), SEEK_SET) == 0) {
            BYTE* block = static_cast<BYTE*>(pfnMapCellsAlloc(static_cast<size_t>(cells)));
            if (!block) {
                result = GridRead::NoMemory;
            } else if (fread(block, 1, static_cast<size_t>(cells), f) != cells) {
                GlobalFree(block);
            } else {
                pMapCells = block;
                iMapCellsW = static_cast<int>(w);
                iMapCellsH = static_cast<int>(h);
                result = GridRead::Ok;
            }
        }
    }
    fclose(f);
    return result;
}

void LogLine(int messageLine) {
    ErrorLogWrite(MessageLine(messageLine));
}

// One step of the loading bar: the value and its target, and a frame of the loading screen
// of the state the client is in (with its caption only on the first entry into the world).
void LoadingBarStep(float percent, int captionLine) {
    fLoadPercent = fLoadTarget = percent;
    if (iClientState == STATE_MAP_LOAD) {
        snprintf(szLoadingText, sizeof szLoadingText, "%s", MessageLine(captionLine));
        if (stMapLoadingCalls.m_pScreen) stMapLoadingCalls.m_pScreen(percent);
    } else if (stMapLoadingCalls.m_pSnapshot) {
        stMapLoadingCalls.m_pSnapshot(percent);
    }
}

void LoadingScreenCall(float percent) {
    LoadingScreenRender(percent);
}
void LoadingSnapshotCall(float percent) {
    LoadingSnapshotRender(percent);
}

} // namespace

void* (*pfnMapCellsAlloc)(size_t bytes) = CellsAllocFixed;
const MapLoadingCalls kMapLoadingCallsInterface = {LoadingScreenCall, LoadingSnapshotCall};
MapLoadingCalls stMapLoadingCalls = kMapLoadingCallsInterface;

const MapRecord* MapCurrent() {
    return iMapNumber >= 0 && iMapNumber < kMapCount ? &aMaps[iMapNumber] : nullptr;
}

int MapCellRound(float coordinate) {
    if (std::isnan(coordinate)) return -1;
    return static_cast<int>(std::lround(std::clamp(coordinate, -kCellLimit, kCellLimit)));
}

BYTE MapCellValue(int column, int row) {
    if (!pMapCells || column < 0 || row < 0 || column >= iMapCellsW || row >= iMapCellsH) return 0;
    return pMapCells[static_cast<size_t>(row) * static_cast<size_t>(iMapCellsW) +
                     static_cast<size_t>(column)];
}

void MapMinimapPlace(int map) {
    if (map < 0 || map >= kMapCount) return;
    const MapRecord& m = aMaps[map];
    fMinimapScale = kMinimapSide / std::max(m.m_fMiniW, m.m_fMiniH);
    const float width = m.m_fMiniW * fMinimapScale, height = m.m_fMiniH * fMinimapScale;
    fMiniMapX = kMinimapCentreX - width * 0.5f;
    fMiniMapY = kMinimapCentreY - height * 0.5f;
    if (!pSprMiniMap) return;
    ScreenQuadSetUV(pSprMiniMap, m.m_fWidth, m.m_fHeight, m.m_fMiniW, m.m_fMiniH, 0, 0);
    ScreenQuadSetRect(pSprMiniMap, fMiniMapX, fMiniMapY, width, height);
}

DWORD MapLoad() {
    CellGridFree();
    const MapRecord* map = MapCurrent();
    if (!map) {
        char line[kLogBytes];
        snprintf(line, sizeof line, "Map Number Error: %d", iMapNumber);
        ErrorLogWrite(line);
        return 0;
    }

    char path[kPathBytes];
    snprintf(path, sizeof path, "Map\\%s.blk", map->m_szFile);
    switch (CellGridRead(path)) {
    case GridRead::Ok:
        break;
    case GridRead::Missing:
        LogLine(98);
        return 0;
    case GridRead::Broken: {
        char line[sizeof path + 32];
        snprintf(line, sizeof line, "Map Cell File Error: %s", path);
        ErrorLogWrite(line);
        LogLine(98);
        return 0;
    }
    case GridRead::NoMemory:
        LogLine(99);
        return 0;
    }
    LoadingBarStep(20.0f, 100);

    snprintf(path, sizeof path, "%s\\Map\\%s.%s", szCurrentDir, map->m_szFile, szTextureExt);
    iMinimapTex = TextureCacheLoad(path, D3DFMT_A8R8G8B8, TEXGROUP_MAP);
    if (pSprMiniMap) ScreenQuadSetAlpha(pSprMiniMap, MinimapAlpha(iRaidaMapMode));
    LoadingBarStep(25.0f, 101);

    char lightMap[kPathBytes];
    snprintf(path, sizeof path, "Map\\%s.mel", map->m_szFile);
    snprintf(lightMap, sizeof lightMap, "%sShadow.%s", map->m_szFile, szTextureExt);
    TerrainUnload();
    if (!TerrainLoad(path, "Map\\Textures", szTextureExt, lightMap, "Map")) {
        LogLine(102);
        return 0;
    }
    LoadingBarStep(35.0f, 103);
    LoadingBarStep(45.0f, 105);

    MapMinimapPlace(iMapNumber);
    fMapToMinimap = kMinimapSide / static_cast<float>(std::max(iMapCellsW, iMapCellsH));
    return 1;
}
