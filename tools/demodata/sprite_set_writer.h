// The writer of sprite-set files (".cd1" to ".cd9"), shared by the tests and the demo data:
// a 32-byte texture name, the frame count, the index of the set's kind and the frames, in
// the layout the client's reader takes (world/sprite_set.h).
#pragma once

#include "world/sprite_set.h"

#include <cstdint>
#include <string>
#include <vector>

class SpriteSetWriter {
  public:
    explicit SpriteSetWriter(int entries);   // every entry starts empty (-1)
    int Add(const SpriteFrameRecord& frame); // the new frame's number
    void Set(int entry, int frame);          // entry 1..E; others are ignored
    int Get(int entry) const;                // -1 for an empty or out-of-range entry
    int entries() const { return static_cast<int>(index_.size()); }
    int frames() const { return static_cast<int>(frames_.size()); }
    const SpriteFrameRecord& frame(int n) const { return frames_[n]; }
    std::string Bytes(const std::string& textureName = "") const;

  private:
    std::vector<int32_t> index_; // entries 1..E at 0..E-1
    std::vector<SpriteFrameRecord> frames_;
};

// Any count with any index and frames: for files that lie about themselves.
std::string SpriteSetBytesRaw(uint32_t count, const std::vector<int32_t>& index,
                              const std::vector<SpriteFrameRecord>& frames,
                              const std::string& textureName = "");

// A frame that cuts the texture rectangle (left, top, width, height) and places it with its
// top-left pixel at (x, y) of the set's space; corners are stored inclusive. The pivot is
// put at (pivotX, pivotY).
SpriteFrameRecord SpriteFrameMake(float left, float top, float width, float height, float x,
                                  float y, WORD duration, WORD flags = 0, float pivotX = 0.0f,
                                  float pivotY = 0.0f);
