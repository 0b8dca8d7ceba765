// The sprite-set tables, the file reader, the index arithmetic of each kind and the checked
// look-ups through which every reader of an appearance value reaches a set.
#include "world/sprite_set.h"

#include "shell/errorlog.h"
#include "shell/message.h"

#include <cstdio>
#include <cstring>

// File-scope tables start zeroed, so each block pointer is null until a load fills it, and
// SpriteSetLoad takes null as not loaded.
BYTE* pBodySetIndex[kBodySets];
BYTE* pBodySetFrames[kBodySets];
int iTexBody[kBodySets];
float fTexBodyW[kBodySets], fTexBodyH[kBodySets];
BYTE* pWeaponSetIndex[kWeaponSets];
BYTE* pWeaponSetFrames[kWeaponSets];
// Textures are indexed by weapon class minus one, while the weapon blocks above are indexed by
// body set.
int iTexWeapon[kWeaponTextures];
float fTexWeaponW[kWeaponTextures], fTexWeaponH[kWeaponTextures];
BYTE* pHeadSetIndex[kHeadSets];
BYTE* pHeadSetFrames[kHeadSets];
int iTexHead[kHeadSets];
float fTexHeadW[kHeadSets], fTexHeadH[kHeadSets];
BYTE* pTailSetIndex[kTailSets];
BYTE* pTailSetFrames[kTailSets];
int iTexTail[kTailSets];
float fTexTailW[kTailSets], fTexTailH[kTailSets];
BYTE* pMonsterSetIndex[kMonsterSets];
BYTE* pMonsterSetFrames[kMonsterSets];
int iTexMonster[kMonsterSets];
float fTexMonsterW[kMonsterSets], fTexMonsterH[kMonsterSets];
BYTE* pEffectSetIndex[kEffectSets];
BYTE* pEffectSetFrames[kEffectSets];
int iEffectSetTex[kEffectSets];
float fEffectSetTexW[kEffectSets], fEffectSetTexH[kEffectSets];
BYTE *pHelmetSetIndex, *pHelmetSetFrames;
int iTexHelmet = -1;
float fTexHelmetW, fTexHelmetH;
BYTE *pNpcSetIndex, *pNpcSetFrames;
int iTexNpc = -1;
float fTexNpcW, fTexNpcH;
BYTE *pEmotionSetIndex, *pEmotionSetFrames;
int iTexEmotion = -1;
float fTexEmotionW, fTexEmotionH;
// Zeroed frames have duration 0, which SpriteQuadBuild refuses, so an unfilled arrow yields no
// quad.
SpriteFrameRecord aArrowFrames[kArrowFrames];
int iTexArrow = -1;
float fTexArrowW, fTexArrowH;
DWORD dwEffectMipLevels = 0;

namespace {

constexpr int kFrameBytes = static_cast<int>(sizeof(SpriteFrameRecord));

// Both ends are inclusive, hence the "- 1" wherever a table size is the limit.
bool In(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// The view copies the pointers and owns nothing: it goes stale once SpriteSetFree releases the
// blocks.
SpriteSetView View(const BYTE* index, const BYTE* frames, int entries, int tex, float w, float h) {
    return SpriteSetView{index, frames, entries, tex, w, h};
}

SpriteSetView Empty() {
    return SpriteSetView{nullptr, nullptr, 0, -1, 0.0f, 0.0f};
}

// Joining bytes one by one works at any alignment and host byte order. The shifts are unsigned so
// that a high top byte does not shift into a sign bit; FF FF FF FF comes out as -1, an empty step.
int32_t Load32(const BYTE* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

// Clearing the caller's pointer makes a second call harmless and marks the block as not loaded.
void BlockFree(BYTE** block) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
}

void MissingLog(const char* path) {
    char line[512];
    MessageFormat(line, sizeof line, 107, "s", path);
    ErrorLogWrite(line);
}

// The file's size in bytes, or -1; the position is back at the start.
long long FileBytes(FILE* f) {
    // The seek back matters because SpriteSetLoad reads the name right after this call. A failed
    // ftell gives -1, which passes through as the error value.
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    const long long size = ftell(f);
    if (fseek(f, 0, SEEK_SET) != 0) return -1;
    return size;
}

} // namespace

// ---- Index arithmetic ------------------------------------------------------------------------
int SpriteDirForMotion(int motion, int dir8, int dir4) {
    // No range check here: the chosen direction is checked by the entry function that receives it.
    return motion >= 0 && motion <= 2 ? dir8 : dir4;
}

// Steps run fastest, then directions, then motions. Direction 2, motion 3, step 5 gives 1 + 26 x
// 20 + 5 = 526; the largest arguments give 1 + 239 x 20 + 19 = 4800, exactly kBodySetEntries.
int BodyFrameEntry(int dir, int motion, int step) {
    if (!In(dir, 0, 7) || !In(motion, 0, kSpriteMotions - 1) || !In(step, 0, 19)) return 0;
    return 1 + (dir + motion * 8) * kSpriteStripSteps + step;
}

// Each helmet owns 16 entries. Only the direction that the motion uses is checked, so the other
// may hold anything.
int HelmetFrameEntry(int helmet, int motion, int dir8, int dir4) {
    if (!In(helmet, 1, kHelmetLast) || !In(motion, 0, kSpriteMotions - 1)) return 0;
    if (motion <= 2) {
        if (!In(dir8, 0, 7)) return 0;
        return 1 + ((helmet - 1) * 8 + dir8) * 2;
    }
    // Helmet 2, direction 1, motion 4 gives 3 + 5 x 4 + 1 = 24. Outside motion 4 the entry is
    // shared with the 8-way one of direction 2 x dir4 + 1: for helmet 1, dir4 0 and dir8 1 both
    // give 3.
    if (!In(dir4, 0, 3)) return 0;
    return 3 + ((helmet - 1) * 4 + dir4) * 4 + (motion == 4 ? 1 : 0);
}

// The last model, direction and step give 1 + 511 x 20 + 19 = 10240, the whole index.
int NpcFrameEntry(int dir4, int model, int step) {
    if (!In(dir4, 0, 3) || !In(model, 0, kNpcModels - 1) || !In(step, 0, 19)) return 0;
    return 1 + (dir4 + model * 4) * kSpriteStripSteps + step;
}

int EffectFrameEntry(int layer, int step) {
    if (!In(layer, 0, 7) || !In(step, 0, 19)) return 0;
    return 1 + layer * kSpriteStripSteps + step;
}

int EmotionFrameEntry(int emotion, int track, int step) {
    if (!In(emotion, 1, kEmotions) || !In(track, 0, 3) || !In(step, 0, 19)) return 0;
    return 1 + ((emotion - 1) * 4 + track) * kSpriteStripSteps + step;
}

// Nesting from the inside out is step, direction, layer, motion. Direction 1, layer 2, motion 3,
// step 4 gives 1 + 105 x 20 + 4 = 2105.
int MonsterFrameEntry(int dir4, int layer, int motion, int step) {
    if (!In(dir4, 0, 3) || !In(layer, 0, 7) || !In(motion, 0, kSpriteMotions - 1) ||
        !In(step, 0, 19))
        return 0;
    return 1 + (dir4 + (layer + motion * 8) * 4) * kSpriteStripSteps + step;
}

// ---- Loaded sets -----------------------------------------------------------------------------
const SpriteFrameRecord* SpriteSetFrame(const SpriteSetView& set, int entry) {
    // Entry 0 is refused because that word holds the frame count; this is also how the 0 from a
    // failed entry function ends as null.
    if (!set.m_pIndex || !set.m_pFrames || entry < 1 || entry > set.m_iEntries) return nullptr;
    const uint32_t count = static_cast<uint32_t>(Load32(set.m_pIndex));
    const int32_t frame = Load32(set.m_pIndex + 4 * static_cast<size_t>(entry));
    // The sign is tested before the cast, which would turn a negative value into a huge one. With
    // 10 frames, 9 is the last accepted; with none, every entry gives null.
    if (frame < 0 || static_cast<uint32_t>(frame) >= count) return nullptr;
    // The result points into the set's own block, so it lives only as long as that block.
    return reinterpret_cast<const SpriteFrameRecord*>(set.m_pFrames + size_t(frame) * kFrameBytes);
}

// Slot 0 exists in the tables but is refused here.
SpriteSetView BodySpriteSet(int body) {
    if (!In(body, 1, kBodySets - 1)) return Empty();
    return View(pBodySetIndex[body], pBodySetFrames[body], kBodySetEntries, iTexBody[body],
                fTexBodyW[body], fTexBodyH[body]);
}

SpriteSetView HeadSpriteSet(int head) {
    if (!In(head, 0, kHeadSets - 1)) return Empty();
    return View(pHeadSetIndex[head], pHeadSetFrames[head], kBodySetEntries, iTexHead[head],
                fTexHeadW[head], fTexHeadH[head]);
}

SpriteSetView TailSpriteSet(int head) {
    if (!In(head, 0, kTailSets - 1)) return Empty();
    return View(pTailSetIndex[head], pTailSetFrames[head], kBodySetEntries, iTexTail[head],
                fTexTailW[head], fTexTailH[head]);
}

// Both outputs are written on every path, so a caller may pass uninitialised variables, as
// WeaponSpriteSet does.
int WeaponTexture(int weaponClass, float* width, float* height) {
    float w = 0.0f, h = 0.0f;
    int tex = -1;
    if (In(weaponClass, 1, kWeaponTextures)) {
        tex = iTexWeapon[weaponClass - 1];
        w = fTexWeaponW[weaponClass - 1];
        h = fTexWeaponH[weaponClass - 1];
    }
    if (width) *width = w;
    if (height) *height = h;
    return tex;
}

// Body picks the blocks and class picks the texture; if either is out of range the whole view is
// empty.
SpriteSetView WeaponSpriteSet(int body, int weaponClass) {
    if (!In(body, 1, kWeaponSets - 1) || !In(weaponClass, 1, kWeaponTextures)) return Empty();
    float w, h;
    const int tex = WeaponTexture(weaponClass, &w, &h);
    return View(pWeaponSetIndex[body], pWeaponSetFrames[body], kBodySetEntries, tex, w, h);
}

// All helmets share one set: the number only decides whether a view is given, and HelmetFrameEntry
// picks the picture.
SpriteSetView HelmetSpriteSet(int helmet) {
    if (!In(helmet, 1, kHelmetLast)) return Empty();
    return View(pHelmetSetIndex, pHelmetSetFrames, kHelmetSetEntries, iTexHelmet, fTexHelmetW,
                fTexHelmetH);
}

SpriteSetView NpcSpriteSet(int model) {
    if (!In(model, 0, kNpcModels - 1)) return Empty();
    return View(pNpcSetIndex, pNpcSetFrames, kNpcSetEntries, iTexNpc, fTexNpcW, fTexNpcH);
}

SpriteSetView MonsterSpriteSet(int type) {
    if (!In(type, 0, kMonsterSets - 1)) return Empty();
    return View(pMonsterSetIndex[type], pMonsterSetFrames[type], kMonsterSetEntries,
                iTexMonster[type], fTexMonsterW[type], fTexMonsterH[type]);
}

SpriteSetView EmotionSpriteSet(int emotion) {
    if (!In(emotion, 1, kEmotions)) return Empty();
    return View(pEmotionSetIndex, pEmotionSetFrames, kEmotionSetEntries, iTexEmotion, fTexEmotionW,
                fTexEmotionH);
}

SpriteSetView EffectSpriteSet(int set) {
    if (!In(set, 1, kEffectSets - 1)) return Empty();
    return View(pEffectSetIndex[set], pEffectSetFrames[set], kEffectSetEntries, iEffectSetTex[set],
                fEffectSetTexW[set], fEffectSetTexH[set]);
}

int SkillEffectSet(int skill) {
    if (!In(skill, 0, kSkillIds - 1)) return -1;
    const int set = aSkillEffectSets[skill].m_iSet;
    // The table's value is checked too, so a result other than -1 can index the effect tables
    // directly.
    return In(set, 1, kEffectSets - 1) ? set : -1;
}

namespace {
// Both indices are checked before the table is touched, and the outputs get 0 otherwise.
void ColorShift(const std::array<std::array<ColorOffset, kHeadColors>, kHeadSets>& table, int head,
                int colour, float* du, float* dv) {
    float u = 0.0f, v = 0.0f;
    if (In(head, 0, kHeadSets - 1) && In(colour, 0, kHeadColors - 1)) {
        u = table[head][colour].du;
        v = table[head][colour].dv;
    }
    if (du) *du = u;
    if (dv) *dv = v;
}
} // namespace

void HeadColorOffset(int head, int colour, float* du, float* dv) {
    ColorShift(aHeadColorOffsets, head, colour, du, dv);
}

void TailColorOffset(int head, int colour, float* du, float* dv) {
    ColorShift(aTailColorOffsets, head, colour, du, dv);
}

// ---- Reading -------------------------------------------------------------------------------
void SpriteSetFree(BYTE** index, BYTE** frames) {
    BlockFree(index);
    BlockFree(frames);
}

// Both pointers must be null or hold GlobalAlloc blocks on entry, since they are tested and may be
// freed. They are set only after every read has succeeded.
DWORD SpriteSetLoad(const char* path, int entries, BYTE** index, BYTE** frames, DWORD logMissing) {
    if (*index && *frames) return 1;
    SpriteSetFree(index, frames);
    // A negative count would become enormous in the unsigned size below.
    if (entries <= 0) return 0;
    FILE* f = FileOpen(path, "rb");
    if (!f) {
        if (logMissing) MissingLog(path);
        return 0;
    }
    // Every size is checked against the file's real size before it is read, in 64 bits:
    // the frame count comes from the file and may claim anything.
    const uint64_t indexBytes = 4 + 4 * uint64_t(entries);
    const long long fileBytes = FileBytes(f);
    // For a body set this is 32 + 4 + 4 x 4800 = 19236 bytes, the least a file may hold.
    const uint64_t headBytes = kSpriteSetNameBytes + indexBytes;
    BYTE name[kSpriteSetNameBytes];
    BYTE* idx = nullptr;
    BYTE* frm = nullptr;
    // The -1 from FileBytes must be caught before the unsigned cast, where it would pass as a huge
    // size.
    bool ok = fileBytes >= 0 && uint64_t(fileBytes) >= headBytes &&
              fread(name, 1, sizeof name, f) == sizeof name;
    if (ok) {
        idx = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, indexBytes));
        ok = idx && fread(idx, 1, indexBytes, f) == indexBytes;
    }
    if (ok) {
        // In 32 bits a large claimed count times 140 could wrap to a small size and slip through
        // the next check.
        const uint64_t frameBytes = uint64_t(static_cast<uint32_t>(Load32(idx))) * kFrameBytes;
        // The subtraction cannot wrap, as headBytes was already found to fit. With 280 bytes left,
        // a count of 2 passes and 3 (420 bytes) fails; surplus bytes are accepted.
        ok = frameBytes <= uint64_t(fileBytes) - headBytes;
        // A set without frames still asks for one byte, so its pointer is not null and the set
        // counts as loaded.
        if (ok) frm = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, frameBytes ? frameBytes : 1));
        ok = ok && frm && fread(frm, 1, frameBytes, f) == frameBytes;
    }
    fclose(f);
    // Any failure ends here, where only the local blocks need releasing; the caller's pointers are
    // still null.
    if (!ok) {
        if (idx) GlobalFree(idx);
        if (frm) GlobalFree(frm);
        return 0;
    }
    *index = idx;
    *frames = frm;
    return 1;
}
