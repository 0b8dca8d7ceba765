// Sprite-set files for the tests and the demo data.
#include "tools/demodata/sprite_set_writer.h"

#include <cstring>

namespace {

// Shifts put the low byte first whatever the host's byte order; an index of -1 becomes four FF
// bytes.
void Put32(std::string& s, uint32_t v) {
    for (int b = 0; b < 4; ++b)
        s.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
}

// Cuts one byte short of the field so that the resize always leaves a closing NUL; the fixed width
// keeps the count behind it at a constant offset.
std::string Name(const std::string& textureName) {
    std::string name = textureName.substr(0, kSpriteSetNameBytes - 1);
    name.resize(kSpriteSetNameBytes, '\0');
    return name;
}

} // namespace

SpriteSetWriter::SpriteSetWriter(int entries) : index_(entries > 0 ? entries : 0, -1) {}

int SpriteSetWriter::Add(const SpriteFrameRecord& frame) {
    frames_.push_back(frame);
    return static_cast<int>(frames_.size()) - 1;
}

void SpriteSetWriter::Set(int entry, int frame) {
    // Entries count from 1 and the vector from 0: with 3 entries, entry 3 lands in index_[2],
    // while 0 and 4 change nothing.
    if (entry >= 1 && entry <= entries()) index_[entry - 1] = frame;
}

int SpriteSetWriter::Get(int entry) const {
    return entry >= 1 && entry <= entries() ? index_[entry - 1] : -1;
}

std::string SpriteSetWriter::Bytes(const std::string& textureName) const {
    return SpriteSetBytesRaw(static_cast<uint32_t>(frames_.size()), index_, frames_, textureName);
}

std::string SpriteSetBytesRaw(uint32_t count, const std::vector<int32_t>& index,
                              const std::vector<SpriteFrameRecord>& frames,
                              const std::string& textureName) {
    std::string out = Name(textureName);
    Put32(out, count);
    for (int32_t v : index)
        Put32(out, static_cast<uint32_t>(v));
    // The record's memory image is the file format here, so any change to the struct's fields or
    // padding changes the files.
    for (const SpriteFrameRecord& f : frames)
        out.append(reinterpret_cast<const char*>(&f), sizeof f);
    return out;
}

SpriteFrameRecord SpriteFrameMake(float left, float top, float width, float height, float x,
                                  float y, WORD duration, WORD flags, float pivotX, float pivotY) {
    SpriteFrameRecord f{};
    f.m_fPivotX = pivotX;
    f.m_fPivotY = pivotY;
    f.m_fLeft = left;
    f.m_fTop = top;
    f.m_fRight = left + width;
    f.m_fBottom = top + height;
    // A width of 4 at x = 10 covers pixels 10 to 13, so x1 is 13, whereas m_fRight above stays
    // left + 4.
    const float x1 = x + width - 1.0f, y1 = y + height - 1.0f; // inclusive far edges
    // The x, y pairs run top right, top left, bottom right, bottom left.
    const float corners[8] = {x1, y, x, y, x1, y1, x, y1};
    memcpy(f.m_fCorner, corners, sizeof corners);
    f.m_fScale = 1.0f;
    f.m_fAlpha = 255.0f;
    f.m_wFlags = flags;
    f.m_wDuration = duration;
    return f;
}
