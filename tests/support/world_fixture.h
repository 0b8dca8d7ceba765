// A shared fixture for the world's tests: a scratch game folder as the current directory, a
// message table with the log lines, the error log, a software device with a texture cache,
// the actor and skill work tables, and every sprite set empty; all of it given back after.
#pragma once

#include "platform/d3d.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WorldTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    D3DTestDevice screen;

    void SetUp() override;
    void TearDown() override;

    // The texts of the error log's entries after its header; message line 107 reads
    // "missing <path>".
    std::vector<std::string> LogEntries() const;
    // Writes a file under the game folder ("Data/Body.cd1" ...).
    void Write(const std::string& relative, const std::string& bytes) const {
        dir.Write(relative, bytes);
    }
    // The path the loaders build for a file of the game folder: the current directory, "\"
    // and the relative path with "\" separators.
    std::string GamePath(const std::string& relative) const;

    // A flat floor at height z over (0, 0)..(512, 512), written to the game folder and loaded
    // into pTerrain (made on the device when there is none): the ground distance from 500 is
    // 500 - z there and none outside. FloorFree gives back a floor made so; the fixtures
    // that offer one call it in their TearDown.
    void FloorMake(float z);
    void FloorFree();

  private:
    bool floor_ = false;
};

// Frees every sprite set's blocks and empties every slot and size (texture slots -1).
void SpriteSetTablesReset();

struct ActorRecord;
// The record of that slot given that id and mapped by it, at map (x, y) on height z: m_vPos
// and m_vFoot at its point, m_vCenter `centre` and m_vHead `head` above it. ActorStand
// first clears the record and makes it used and present.
ActorRecord& ActorPlace(int slot, WORD id, float x, float y, float z, float centre = 3.0f,
                        float head = 6.0f);
ActorRecord& ActorStand(int slot, WORD id, float x, float y, float z, float centre = 3.0f,
                        float head = 6.0f);
