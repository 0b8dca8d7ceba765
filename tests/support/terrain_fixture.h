// A shared fixture for the terrain tests: a software device, a fresh pTerrain on it, a
// scratch directory entered as the current one (so "Map\..." paths land there), an error log
// whose entries can be read back, and leak checks of textures and meshes at the end.
#pragma once

#include "engine/terrain.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tools/demodata/mel_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TerrainTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    D3DTestDevice screen;
    IDirect3DDevice8* dev = nullptr;

    void SetUp() override;
    void TearDown() override;

    // A new device and a new terrain on it (after the adapter's capabilities were changed).
    void TerrainRemake();
    // Writes the mesh as "Map/Test.mel" and loads it with the client's own arguments: the
    // folder "Map\Textures", the extension, the light-map file (none when empty) in "Map".
    DWORD Load(const melwriter::Mesh& mesh, const char* lightMap = "", const char* ext = "txb");
    void Write(const std::string& relative, const std::string& bytes) {
        dir.Write(relative, bytes);
    }
    std::vector<std::string> Log() const; // the texts of the log's entries, in order
    void LogClear();
    // Textures and meshes alive beyond the fixture's own (the stages emptied first).
    int LiveTextures() const;
    int LiveMeshes() const;

  private:
    int liveBefore_ = 0, meshesBefore_ = 0;
};

// A mesh of one flat floor patch of 2 x 2 cells over (x0, y0)..(x0 + size, y0 + size) at
// height z, with light-map coordinates (x, y) / 256.
melwriter::Patch TerrainTestSquare(float x0, float y0, float size, float z);
// A patch of one triangle (its three corners, z up) with light-map coordinates as given.
melwriter::Patch TerrainTestTriangle(const float a[3], const float b[3], const float c[3]);

// The terrain passes of pTerrain for the pictures, as the frame renderer draws them: the
// floor modulated by the light map, the walls, then the alpha-tested fences, all lit by one
// light. Leaves lighting, the alpha test and both stages' textures off.
void TerrainPictureDraw(IDirect3DDevice8* dev);
