// Sprite animation sets: the ".cd1" to ".cd9" files under "Data\" that cut every picture of
// an actor, an emotion icon or a skill effect out of one texture. A set is an index of frame
// numbers in strips of 20 steps and an array of 140-byte frames; each kind of set has its own
// index size and arithmetic. This header also holds the static name tables that map a model
// number to its files, the checked look-ups every reader of an appearance value goes
// through, the loaders and SpriteQuadBuild, which turns one frame into a quad.
//
// File layout (little-endian): char[32] texture name (not used), u32 N frames, i32 index[E]
// (E by kind; entry k is the i32 at offset 32 + 4k, so entry 0 is N), then N frames. An index
// entry names a frame 0..N-1; a negative one is an empty step.
#pragma once

#include "engine/vertex.h"
#include "platform/win.h"
#include "world/world.h"

#include <array>
#include <cstdint>

// ---- Frames ------------------------------------------------------------------------------
// One frame. Pixel values are in the texture's pixel space; t is the whole number of ticks
// already spent in the frame. Corners are stored inclusive: 1.0 is added to the right x of
// corners 0 and 2 and to the bottom y of corners 2 and 3 when a quad is built.
struct SpriteFrameRecord {
    float m_fPivotX, m_fPivotY;   // centre of rotation and scaling
    float m_fPivotDX, m_fPivotDY; // pivot change per tick
    float m_fAttachX, m_fAttachY; // body frames: where the helmet frame is placed
    BYTE m_byUnused[8];
    float m_fLeft, m_fTop, m_fRight, m_fBottom; // texture rectangle; right and bottom exclusive
    float m_fCorner[8];        // x, y of corners 0 (top right), 1 (top left), 2 (bottom right), 3
    float m_fCornerD[8];       // change per tick of the eight corner values (flag 0x04)
    float m_fScale, m_fScaleD; // flag 0x08
    float m_fAlpha, m_fAlphaD; // 0..255, flag 0x20
    float m_fAngle, m_fAngleD; // degrees, flag 0x10
    WORD m_wFlags;
    WORD m_wDuration; // ticks of 1/60 s; 0 ends the strip
};
static_assert(sizeof(SpriteFrameRecord) == 140, "the file's frame record");

enum : WORD {
    FRAME_MAIN = 0x02,     // this layer's strip sets the length of the motion
    FRAME_MOVE = 0x04,     // the corners move
    FRAME_SCALE = 0x08,    // scaled about the pivot
    FRAME_ROTATE = 0x10,   // rotated about the pivot
    FRAME_FADE = 0x20,     // the alpha ramps
    FRAME_HIT = 0x40,      // the moment a blow lands
    FRAME_ADDITIVE = 0x80, // drawn with additive blending
};

// ---- Kinds: index sizes and the entry of one step ----------------------------------------
constexpr int kSpriteSetNameBytes = 32;
constexpr int kSpriteStripSteps = 20;
constexpr int kSpriteMotions = 30;
constexpr int kBodySetEntries = 4800; // body, head, weapon and tail sets
constexpr int kHelmetSetEntries = 1600;
constexpr int kNpcSetEntries = 10240;
constexpr int kEffectSetEntries = 160;
constexpr int kEmotionSetEntries = 1920;
constexpr int kMonsterSetEntries = 19200;

constexpr int kNpcModels = 128;
constexpr int kEmotions = 24;  // 1..24
constexpr int kSkillIds = 101; // 0..100
constexpr int kHelmetLast = 99;
constexpr int kWeaponClasses = 10; // 0 (none) to 9

// Each returns the index entry 1..E of the step, or 0 (which never names a frame) when any
// argument is outside its range: a direction, motion, model or step from the wire can never
// reach past the index.
// The direction the body-like kinds use: the 8-way one in motions 0, 1 and 2, else the 4-way.
int SpriteDirForMotion(int motion, int dir8, int dir4);
// Body, head, weapon and tail: 1 + (d + motion x 8) x 20 + step; d 0..7, motion 0..29.
int BodyFrameEntry(int dir, int motion, int step);
// Helmet 1..99 has no strips: motions 0..2 take 1 + ((h - 1) x 8 + d8) x 2, the others
// 3 + ((h - 1) x 4 + d4) x 4, plus 1 in the die motion.
int HelmetFrameEntry(int helmet, int motion, int dir8, int dir4);
int NpcFrameEntry(int dir4, int model, int step);                 // model 0..127
int EffectFrameEntry(int layer, int step);                        // layer 0..7
int EmotionFrameEntry(int emotion, int track, int step);          // emotion 1..24, track 0..3
int MonsterFrameEntry(int dir4, int layer, int motion, int step); // layer 0..7

// ---- Loaded sets ---------------------------------------------------------------------------
// A set as its readers see it: the two blocks (null while not loaded), the kind's index size
// and the texture it is drawn with (slot -1 and size 0 while there is none).
struct SpriteSetView {
    const BYTE* m_pIndex;
    const BYTE* m_pFrames;
    int m_iEntries;
    int m_iTex;
    float m_fTexW, m_fTexH;
};
// The frame an index entry names, or null: no set, an entry outside 1..E, or an index value
// that is negative or not below the set's frame count.
const SpriteFrameRecord* SpriteSetFrame(const SpriteSetView& set, int entry);

// The checked look-up of each appearance value. A value outside its table gives an empty view
// (no blocks, slot -1), so it loads and draws nothing.
SpriteSetView BodySpriteSet(int body); // body set 1..31
SpriteSetView HeadSpriteSet(int head); // head 0..99
SpriteSetView TailSpriteSet(int head); // head 0..99
// The weapon set of the body set, drawn with the texture of the weapon class 1..9.
SpriteSetView WeaponSpriteSet(int body, int weaponClass);
SpriteSetView HelmetSpriteSet(int helmet);   // helmet 1..99
SpriteSetView NpcSpriteSet(int model);       // model 0..127
SpriteSetView MonsterSpriteSet(int type);    // type 0..399
SpriteSetView EmotionSpriteSet(int emotion); // emotion 1..24
SpriteSetView EffectSpriteSet(int set);      // effect set 1..20
// The texture slot of weapon class 1..9 with its size; -1 (and 0 x 0) for other classes.
int WeaponTexture(int weaponClass, float* width, float* height);
// The effect set of a skill id 0..100, or -1.
int SkillEffectSet(int skill);
// The texture-rectangle shift in pixels of head or tail colour 1..4 of a head; 0, 0 for
// colour 0, heads without colours and values outside the tables.
void HeadColorOffset(int head, int colour, float* du, float* dv);
void TailColorOffset(int head, int colour, float* du, float* dv);

// Texture sizes read from the cache after each load, beside the slots of world.h.
extern float fTexBodyW[kBodySets], fTexBodyH[kBodySets];
extern float fTexHeadW[kHeadSets], fTexHeadH[kHeadSets];
extern float fTexTailW[kTailSets], fTexTailH[kTailSets];
extern float fTexWeaponW[kWeaponTextures], fTexWeaponH[kWeaponTextures];
extern float fTexMonsterW[kMonsterSets], fTexMonsterH[kMonsterSets];
extern float fEffectSetTexW[kEffectSets], fEffectSetTexH[kEffectSets];
extern float fTexHelmetW, fTexHelmetH;
extern float fTexNpcW, fTexNpcH;
extern float fTexEmotionW, fTexEmotionH;

// The arrow pictures of projectiles, by drawn direction 0..3: copies of the frames of
// "WeaponMale1.cd3" at step 0 of motion 0 in directions 0, 2, 4 and 6, drawn with the bow's
// texture (weapon class 7). A frame the set does not hold stays zero (duration 0: not drawn).
constexpr int kArrowFrames = 4;
constexpr int kBowWeaponClass = 7;
extern SpriteFrameRecord aArrowFrames[kArrowFrames];
extern int iTexArrow;
extern float fTexArrowW, fTexArrowH;

// Extra mip levels of the shared "Texture\Effect" texture; 0 loads it plain.
extern DWORD dwEffectMipLevels;

// ---- Static name tables ------------------------------------------------------------------
struct MonsterRecord {
    char m_szName[kSpriteSetNameBytes]; // display name; not read by the client
    char m_szTex[kSpriteSetNameBytes];  // texture under "Char"
    char m_szData[kSpriteSetNameBytes]; // set, ".cd9"
};
struct SkillEffectSetRecord {
    int32_t m_iSet;                     // effect set number, -1 none
    char m_szTex[kSpriteSetNameBytes];  // texture under "Effect" and set ".cd6"
    char m_szData[kSpriteSetNameBytes]; // empty; not read
};
constexpr int kWeaponNames = 41; // rows 1..23 weapon sets by body set, 32..40 the textures
constexpr int kWeaponTextureRow = 32;

extern const std::array<MonsterRecord, kMonsterSets> aMonsters;
extern const char* const aBodyNames[kBodySets];
extern const char* const aWeaponNames[kWeaponNames];
extern const std::array<const char*, kHeadSets> aHeadTexNames;
extern const std::array<const char*, kHeadSets> aHeadNames;
extern const std::array<const char*, kTailSets> aTailTexNames;
extern const std::array<const char*, kTailSets> aTailNames;
extern const std::array<SkillEffectSetRecord, kSkillIds> aSkillEffectSets;

// Head and tail colour shifts: 100 heads x 5 colours of {du, dv} pixels.
constexpr int kHeadColors = 5;
struct ColorOffset {
    int16_t du, dv;
};
extern const std::array<std::array<ColorOffset, kHeadColors>, kHeadSets> aHeadColorOffsets;
extern const std::array<std::array<ColorOffset, kHeadColors>, kHeadSets> aTailColorOffsets;

// ---- Reading and loading -----------------------------------------------------------------
// Reads a set file into two fixed blocks (GlobalAlloc): the count and index (4 + 4E bytes)
// and the frames (140 x N). Nothing is read again when both blocks are there; when only one
// is, it is freed and the set read anew. A missing file writes message line 107 with the path
// to the error log when logMissing is 1; a file shorter than its index or than the frames its
// count claims, or a block that cannot be had, leaves both null without a log line.
// 1 when the set is loaded.
DWORD SpriteSetLoad(const char* path, int entries, BYTE** index, BYTE** frames, DWORD logMissing);
void SpriteSetFree(BYTE** index, BYTE** frames);

void MonsterSpriteSetLoad(int type);   // its texture (group 2) and ".cd9" set, once
void EffectSpriteSetLoad(int skill);   // the effect set of a skill id, once
void BodySpriteSetLoad(int bodySet);   // body set 1..31: its texture and ".cd1" set, once
void HeadSpriteSetLoad(int head);      // head 0..99: its head and tail textures and sets, once
void WeaponSpriteSetLoad(int bodySet); // the ".cd3" set made for the body set, once
DWORD HelmetSpriteSetLoad();           // 1 when the helmet set is loaded
// The shared textures, the nine weapon textures, the arrow frames, the NPC and the emotion
// sets, each only while not yet loaded; returns 1.
DWORD CommonSpritesLoad();
// Map loading: every monster type's set is freed and its texture slot set back to -1.
void MonsterSpriteSetsFree();

// ---- Building a quad ---------------------------------------------------------------------
// Turns a frame into the four vertices of a quad in the sprite's own space (x depth
// 3.0 + 0.05 x layer, y across, z up; 15 pixels a unit): positions and texture coordinates,
// vertices 0..3 taking corners 0..3. offsetX/Y move the corners and offsetU/V the texture
// rectangle, in pixels. A static frame (none of flags 0x04 to 0x20) whose step equals the
// step last built leaves the vertices as they are. alpha gets 0..1 (1 without flag 0x20) and
// additive the frame's flag 0x80. Result: 0 when nothing can be built (no frame, duration 0,
// a texture of size 0), else 1 for a main-layer frame (flag 0x02) and 2 for any other.
int SpriteQuadBuild(const SpriteFrameRecord* frame, float texW, float texH, float offsetX,
                    float offsetY, float offsetU, float offsetV, int layer, int step, int ticks,
                    int lastBuilt, SpriteVertex quad[4], float* alpha, int32_t* additive);
