// The sprite-set loaders: each loads a set's texture into the texture cache (keeping its slot
// and size) and reads its set file, each only once. Paths are built from the current
// directory, the static name tables and the configured texture extension; a path that does
// not fit its buffer is not tried.
#include "world/sprite_set.h"

#include "engine/image.h"
#include "engine/particles.h"
#include "engine/texture_cache.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "ui/interface_sprites.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kFormatArgb = D3DFMT_A8R8G8B8; // 21
constexpr DWORD kFormat1555 = D3DFMT_A1R5G5B5; // 25
constexpr float kNoTextureSize = 512.0f;       // a monster row without a texture
constexpr int kParticlePageEffect = 13;        // the effect set also used as a particle page
// The entries lie 40 apart, 1 + 40 * d for d = 0..3, and their order here is the order of
// aArrowFrames.
constexpr int kArrowEntries[kArrowFrames] = {1, 41, 81, 121};

bool In(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// vsnprintf returns the length the whole text needs without its terminator, so a length equal to
// size is already too long and gives false. The buffer then holds a cut-off path that the caller
// must not open.
__attribute__((format(printf, 3, 4))) bool PathMake(char* out, size_t size, const char* format,
                                                    ...) {
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out, size, format, args);
    va_end(args);
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Only the first three characters are compared, and case counts: "TGA" does not match and is
// handled as TXB.
bool TgaExtension() {
    return strncmp(szTextureExt, "tga", 3) == 0;
}

// Loads a texture and reads its size from the cache; -1 and 0 x 0 when it does not load.
int TextureLoad(const char* path, DWORD format, DWORD group, float* width, float* height) {
    const int slot = TextureCacheLoad(path, format, group);
    *width = *height = 0.0f;
    // Both sizes were zeroed first, so a failed load or an absent cache leaves 0 x 0 and not an
    // older size.
    if (slot >= 0 && pTextureCache) {
        *width = static_cast<float>(pTextureCache->m_dwWidth[slot]);
        *height = static_cast<float>(pTextureCache->m_dwHeight[slot]);
    }
    return slot;
}

// "%s\Char\<name>.<ext>" into the slot, when the slot is still empty.
void CharTextureLoad(const char* name, DWORD format, DWORD group, int* slot, float* width,
                     float* height) {
    char path[MAX_PATH];
    // A load that fails puts -1 back into the slot, so the next call tries the file again. An
    // empty name leaves slot and size untouched.
    if (*slot != -1 || !name[0]) return;
    if (!PathMake(path, sizeof path, "%s\\Char\\%s.%s", szCurrentDir, name, szTextureExt)) return;
    *slot = TextureLoad(path, format, group, width, height);
}

// "%s\Data\<name>.cd<kind>".
DWORD DataSetLoad(const char* name, int kind, int entries, BYTE** index, BYTE** frames,
                  DWORD logMissing) {
    char path[MAX_PATH];
    // Unused rows of the name tables arrive here as empty strings and end before a path is built
    // from them.
    if (!name[0]) return 0;
    if (!PathMake(path, sizeof path, "%s\\Data\\%s.cd%d", szCurrentDir, name, kind)) return 0;
    return SpriteSetLoad(path, entries, index, frames, logMissing);
}

// A paletted picture is loaded in the 1-bit-alpha format, anything else in 32 bits.
DWORD MonsterTextureFormat(const char* path) {
    // The format has to be known before the texture is loaded, so the file's header is read on its
    // own first. If that read fails, the && stops before the unfilled type field is looked at, and
    // the 32-bit format is chosen.
    if (TgaExtension()) {
        TgaHeader header;
        return TgaReadHeader(path, &header) && header.m_byImageType == 1 ? kFormat1555
                                                                         : kFormatArgb;
    }
    TxbHeader header;
    return TxbReadHeader(path, &header) && header.m_byType == 1 ? kFormat1555 : kFormatArgb;
}

int SharedTextureLoad(const char* name, DWORD format, DWORD mipLevels) {
    char path[MAX_PATH];
    // Unlike the other paths, this one is relative and has no szCurrentDir in front, so it depends
    // on the working directory of the process.
    if (!PathMake(path, sizeof path, "Texture\\%s.%s", name, szTextureExt)) return -1;
    if (mipLevels > 1) return TextureCacheLoadMipmapped(path, format, TEXGROUP_RUN, mipLevels);
    return TextureCacheLoad(path, format, TEXGROUP_RUN);
}

// The four arrow pictures: only frames the set really holds are copied.
void ArrowFramesCopy() {
    // The view serves only to look up frames, so it carries no texture slot and no size.
    const SpriteSetView set{pWeaponSetIndex[0], pWeaponSetFrames[0], kBodySetEntries, -1, 0, 0};
    for (int d = 0; d < kArrowFrames; ++d) {
        const SpriteFrameRecord* frame = SpriteSetFrame(set, kArrowEntries[d]);
        // Frames are copied by value. An entry the lookup cannot supply becomes a zeroed record,
        // so nothing from an earlier call stays behind.
        aArrowFrames[d] = frame ? *frame : SpriteFrameRecord{};
    }
    iTexArrow = WeaponTexture(kBowWeaponClass, &fTexArrowW, &fTexArrowH);
}

} // namespace

void MonsterSpriteSetLoad(int type) {
    // A filled texture slot marks the whole type as done, set file included. A type whose texture
    // failed still has -1, so both of its loads are attempted again on the next call.
    if (!In(type, 0, kMonsterSets - 1) || iTexMonster[type] != -1) return;
    const MonsterRecord& row = aMonsters[type];
    if (row.m_szTex[0]) {
        char path[MAX_PATH];
        if (PathMake(path, sizeof path, "%s\\Char\\%s.%s", szCurrentDir, row.m_szTex, szTextureExt))
            iTexMonster[type] = TextureLoad(path, MonsterTextureFormat(path), TEXGROUP_MAP,
                                            &fTexMonsterW[type], &fTexMonsterH[type]);
    } else {
        // The slot stays -1 here, but the size is set to a non-zero value.
        fTexMonsterW[type] = fTexMonsterH[type] = kNoTextureSize;
    }
    // Types that share a set file still fill their own pointers: types 0 and 1 both read
    // M_Pheasant.cd9.
    DataSetLoad(row.m_szData, 9, kMonsterSetEntries, &pMonsterSetIndex[type],
                &pMonsterSetFrames[type], 1);
}

void EffectSpriteSetLoad(int skill) {
    const int set = SkillEffectSet(skill);
    // Textures are kept by set number but names by skill number: skill 55 fills set 13 from
    // E_ChainLightning. Skills that share a set would load it once.
    if (set < 0 || iEffectSetTex[set] != -1) return;
    const char* name = aSkillEffectSets[skill].m_szTex;
    char path[MAX_PATH];
    if (!PathMake(path, sizeof path, "%s\\Effect\\%s.%s", szCurrentDir, name, szTextureExt)) return;
    iEffectSetTex[set] =
        TextureLoad(path, kFormatArgb, TEXGROUP_SPRITE, &fEffectSetTexW[set], &fEffectSetTexH[set]);
    // The chain lightning picture is loaded a second time as particle page 13, because the chain
    // bolts are emitted as particles from that page while their texture coordinates come from
    // effect set 13.
    if (set == kParticlePageEffect) {
        if (TgaExtension())
            ParticleSystemLoadPageTga(path, kFormatArgb, kParticlePageEffect);
        else
            ParticleSystemLoadPageTxb(path, kFormatArgb, kParticlePageEffect);
    }
    DataSetLoad(name, 6, kEffectSetEntries, &pEffectSetIndex[set], &pEffectSetFrames[set], 1);
}

void BodySpriteSetLoad(int bodySet) {
    // Body set 0 and the rows with an empty name have no picture, so they are turned away before
    // any load.
    if (!In(bodySet, 1, kBodySets - 1) || !aBodyNames[bodySet][0]) return;
    CharTextureLoad(aBodyNames[bodySet], kFormat1555, TEXGROUP_SPRITE, &iTexBody[bodySet],
                    &fTexBodyW[bodySet], &fTexBodyH[bodySet]);
    DataSetLoad(aBodyNames[bodySet], 1, kBodySetEntries, &pBodySetIndex[bodySet],
                &pBodySetFrames[bodySet], 1);
}

void HeadSpriteSetLoad(int head) {
    if (!In(head, 0, kHeadSets - 1)) return;
    CharTextureLoad(aHeadTexNames[head], kFormat1555, TEXGROUP_SPRITE, &iTexHead[head],
                    &fTexHeadW[head], &fTexHeadH[head]);
    DataSetLoad(aHeadNames[head], 2, kBodySetEntries, &pHeadSetIndex[head], &pHeadSetFrames[head],
                1);
    // The tail tables are read with the head's number. Only row 11 has a tail, so for other heads
    // both tail calls return at the empty name.
    CharTextureLoad(aTailTexNames[head], kFormat1555, TEXGROUP_SPRITE, &iTexTail[head],
                    &fTexTailW[head], &fTexTailH[head]);
    DataSetLoad(aTailNames[head], 8, kBodySetEntries, &pTailSetIndex[head], &pTailSetFrames[head],
                1);
}

void WeaponSpriteSetLoad(int bodySet) {
    // No texture is loaded here: weapon textures go by weapon class, not by body set, and come
    // from CommonSpritesLoad.
    if (!In(bodySet, 1, kBodySets - 1)) return;
    DataSetLoad(aWeaponNames[bodySet], 3, kBodySetEntries, &pWeaponSetIndex[bodySet],
                &pWeaponSetFrames[bodySet], 1);
}

DWORD HelmetSpriteSetLoad() {
    CharTextureLoad("Helmet", kFormat1555, TEXGROUP_RUN, &iTexHelmet, &fTexHelmetW, &fTexHelmetH);
    // The result tells only whether the set file loaded; a missing helmet texture does not change
    // it.
    return DataSetLoad("Helmet", 4, kHelmetSetEntries, &pHelmetSetIndex, &pHelmetSetFrames, 1);
}

DWORD CommonSpritesLoad() {
    // A setting of 1 asks for 2 levels and 3 asks for 4, so any setting from 1 up takes the
    // mipmapped load; 0 takes the plain one.
    if (iTexEffect == -1)
        iTexEffect = SharedTextureLoad("Effect", kFormat1555,
                                       dwEffectMipLevels >= 1 ? dwEffectMipLevels + 1 : 0);
    if (iTexExtEffect == -1) iTexExtEffect = SharedTextureLoad("ExtEffect", kFormatArgb, 0);
    if (iTexSkill == -1) iTexSkill = SharedTextureLoad("Skill", kFormat1555, 0);
    if (iTexItem == -1) iTexItem = SharedTextureLoad("Item", kFormat1555, 0);
    for (int c = 0; c < kWeaponTextures; ++c)
        CharTextureLoad(aWeaponNames[kWeaponTextureRow + c], kFormatArgb, TEXGROUP_SPRITE,
                        &iTexWeapon[c], &fTexWeaponW[c], &fTexWeaponH[c]);
    // These three sets are optional: a missing file is skipped without a log line.
    DataSetLoad("WeaponMale1", 3, kBodySetEntries, &pWeaponSetIndex[0], &pWeaponSetFrames[0], 0);
    // This has to come after the weapon textures and weapon set 0, since it takes the bow's
    // texture and the arrow frames from them.
    ArrowFramesCopy();
    CharTextureLoad("NPC", kFormat1555, TEXGROUP_SPRITE, &iTexNpc, &fTexNpcW, &fTexNpcH);
    DataSetLoad("Npc", 5, kNpcSetEntries, &pNpcSetIndex, &pNpcSetFrames, 0);
    CharTextureLoad("Emotion", kFormat1555, TEXGROUP_SPRITE, &iTexEmotion, &fTexEmotionW,
                    &fTexEmotionH);
    DataSetLoad("Emotion", 7, kEmotionSetEntries, &pEmotionSetIndex, &pEmotionSetFrames, 0);
    // The result is 1 even when some of the loads failed.
    return 1;
}

void MonsterSpriteSetsFree() {
    for (int type = 0; type < kMonsterSets; ++type) {
        SpriteSetFree(&pMonsterSetIndex[type], &pMonsterSetFrames[type]);
        // Without this reset MonsterSpriteSetLoad would take the type as loaded and return,
        // leaving it without the set freed above. Only the slot number is forgotten here; the
        // texture itself is not released by this function.
        iTexMonster[type] = -1;
        fTexMonsterW[type] = fTexMonsterH[type] = 0.0f;
    }
}
