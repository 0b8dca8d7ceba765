// A shared fixture for engine drawing tests: an 800 x 600 X8R8G8B8 software device on a
// headless window, with the render states the game sets for screen drawing that matter to
// the tests (no culling, no depth buffer), and helpers to read and compare the back buffer.
#pragma once

#include "platform/d3d.h"
#include "tests/support/d3d_fixture.h"

#include <gtest/gtest.h>

#include <vector>

class EngineScreenTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 800, kHeight = 600;
    D3DTestDevice screen;
    IDirect3DDevice8* dev = nullptr;
    int liveBefore = 0;

    void SetUp() override;
    void TearDown() override;

    void Clear(DWORD argb); // the whole back buffer
    std::vector<DWORD> Pixels() const { return screen.Pixels(); }
    DWORD At(const std::vector<DWORD>& px, int x, int y) const {
        return px[static_cast<size_t>(y) * kWidth + x] & 0x00FFFFFFu;
    }
    // Pixels that differ between two pictures of the back buffer outside [x0, x1) x [y0, y1).
    int ChangedOutside(const std::vector<DWORD>& before, const std::vector<DWORD>& after, int x0,
                       int y0, int x1, int y1) const;
    // Stage 0 emptied, then the textures, surfaces and devices alive beyond the fixture's own.
    int LiveExtra();
};

// A texture of one level filled from ARGB texels (row after row) in the managed pool.
IDirect3DTexture8* EngineTestTexture(IDirect3DDevice8* dev, int width, int height,
                                     const std::vector<DWORD>& argb);
