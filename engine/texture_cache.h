// The texture cache: 128 slots of textures loaded from files by name, each with a group id
// so that everything of one map or one screen can be dropped at once. A load takes the first
// free slot and returns its number; callers keep it and bind it with TextureCacheBind.
// There is no look-up by name: loading a file twice fills two slots.
#pragma once

#include "platform/d3d.h"

constexpr int kTextureSlots = 128;
constexpr int kTextureNameBytes = 256; // a slot keeps at most 255 characters of its path
constexpr int kTexturePathBytes = 512; // longer paths are refused
constexpr int kTextureNoSlot = -1;

// Group ids the callers use.
enum : DWORD {
    TEXGROUP_RUN = 0,    // interface atlases, effects, items, skills: kept for the whole run
    TEXGROUP_SPRITE = 1, // sprite-set textures under "Char" and "Effect": kept for the run
    TEXGROUP_MAP = 2,    // map textures and monster sprite sets: dropped when a map loads
    TEXGROUP_SCREEN = 3, // screen pictures: dropped at each change of screen and map load
};

struct TextureCache {
    IDirect3DDevice8* m_pDevice;
    char m_szName[kTextureSlots][kTextureNameBytes]; // the loaded file's path, "" when free
    IDirect3DTexture8* m_pTexture[kTextureSlots];
    DWORD m_dwFormat[kTextureSlots]; // the format the caller asked for
    DWORD m_dwGroup[kTextureSlots];
    // The slot each texture stage was last given by TextureCacheBind; kTextureNoSlot when
    // nothing of ours is known to be there.
    int m_iBound[kD3DStageCount];
    BYTE* m_pFileBuffer; // kImageBufferBytes each, shared by the TXB and PCX readers
    BYTE* m_pPixelBuffer;
    DWORD m_dwPool;                  // D3DPOOL_MANAGED for every texture
    DWORD m_dwLoaded[kTextureSlots]; // 1 while the slot holds a texture
    // The picture's size as its file's header gives it; sprite-set loaders read these right
    // after a load to turn pixel rectangles into texture coordinates.
    DWORD m_dwWidth[kTextureSlots];
    DWORD m_dwHeight[kTextureSlots];
};

extern TextureCache* pTextureCache;

// Clears every slot, forgets every bound stage, allocates the two work blocks (the second
// only when the first was had; without them TXB and PCX loads fail).
void TextureCacheCtor(TextureCache* cache, IDirect3DDevice8* device);
// Releases the texture of every loaded slot and frees the work blocks.
void TextureCacheDtor(TextureCache* cache);
// A new cache on the device (null when out of memory), and its deletion (Dtor included).
TextureCache* TextureCacheCreate(IDirect3DDevice8* device);
void TextureCacheDelete(TextureCache* cache);

// The operations below work on pTextureCache and fail (-1 or 0) while it is null.

// Loads a file by its ending ("tga", "txb", "bmp" or "pcx", compared case-sensitively) into
// the first free slot in the given format (21 or 25 as the callers use) and group. Returns
// the slot 0..127, or -1 with no slot's group changed. Failures write no log line.
int TextureCacheLoad(const char* path, DWORD format, DWORD group);
// The same for "tga" and "txb" only, with `levels` levels: each level below the top is the
// 2 x 2 average of the one above in A8R8G8B8 and A1R5G5B5; other formats get the top alone.
int TextureCacheLoadMipmapped(const char* path, DWORD format, DWORD group, DWORD levels);

// The per-format loaders behind TextureCacheLoad; each takes the first free slot and stores
// the name and loaded flag (the group is stored by the caller above).
int TextureCacheLoadTga(const char* path, DWORD format);
int TextureCacheLoadTxb(const char* path, DWORD format);
int TextureCacheLoadBmp(const char* path, DWORD format); // format chosen from the file
int TextureCacheLoadPcx(const char* path, DWORD format);
int TextureCacheLoadTgaMipmapped(const char* path, DWORD format, DWORD levels);
int TextureCacheLoadTxbMipmapped(const char* path, DWORD format, DWORD levels);

// Locks a level of the texture whole and describes it as a surface the image readers write
// into; false when the level has no description or cannot be locked. The caller unlocks it.
struct ImageSurface;
bool TextureLevelLock(IDirect3DTexture8* tex, UINT level, ImageSurface* surface);

// Sets the slot's texture on the stage: 1 when it is (or already was) there, 0 otherwise.
// A stage outside 0..7 sets no texture on stage 0; a free slot or -1 sets none on the stage.
int TextureCacheBind(int stage, int slot);
// Forgets what every stage was given, so the next bind sets its texture again; called where
// other code may have set stage textures directly.
void TextureCacheResetBind();
// Releases and frees every slot of the group (its format and group id stay in the slot).
void TextureCacheReleaseGroup(DWORD group);
// Releases and frees all 128 slots; returns 0.
int TextureCacheClear();
