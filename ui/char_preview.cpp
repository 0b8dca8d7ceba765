// The character previews: a standing figure facing the viewer, one screen quad per part.
#include "ui/char_preview.h"

#include "engine/engine.h"
#include "engine/texture_cache.h"
#include "net/lobby.h"
#include "world/sprite_set.h"

#include <cstring>
#include <iterator>

namespace {

constexpr int kHelmetRows = 100; // helmets 0..99 have a drawing order
constexpr DWORD kOpaqueWhite = 0xFFFFFFFFu;

struct HelmetRange {
    int first, last;
};

// The drawing order of a figure facing the viewer, back to front, by the helmet it wears.
// These are the facing-the-viewer rows of the players' drawing-order table that the world's
// sprite pass uses for every facing.
constexpr int kOrderBare[] = {PREVIEW_PART_TAIL, PREVIEW_PART_BODY, PREVIEW_PART_HEAD};
constexpr int kOrderHelmet[] = {PREVIEW_PART_TAIL, PREVIEW_PART_BODY, PREVIEW_PART_HEAD,
                                PREVIEW_PART_HELMET};
constexpr int kOrderHelmetBehind[] = {PREVIEW_PART_TAIL, PREVIEW_PART_HELMET, PREVIEW_PART_BODY,
                                      PREVIEW_PART_HEAD};
// Helmets worn behind the figure, and those that hide it altogether.
constexpr HelmetRange kHelmetsBehind[] = {{42, 47}, {70, 77}};
constexpr HelmetRange kHelmetsHidden = {90, 99};
// Helmets under which the tail does not show.
constexpr HelmetRange kTailHidden[] = {{7, 10},  {16, 17}, {19, 19}, {24, 27},
                                       {33, 36}, {38, 38}, {68, 68}, {87, 99}};

bool In(int v, const HelmetRange& r) {
    return v >= r.first && v <= r.last;
}

// The parts in drawing order for a helmet 0..99; a helmet outside the table draws as the bare
// head (its own part has no frame to draw).
int PartOrder(int helmet, const int** parts) {
    if (helmet < 0 || helmet >= kHelmetRows || helmet == 0) {
        *parts = kOrderBare;
        return static_cast<int>(std::size(kOrderBare));
    }
    if (In(helmet, kHelmetsHidden)) {
        *parts = nullptr;
        return 0;
    }
    for (const HelmetRange& r : kHelmetsBehind) {
        if (In(helmet, r)) {
            *parts = kOrderHelmetBehind;
            return static_cast<int>(std::size(kOrderHelmetBehind));
        }
    }
    *parts = kOrderHelmet;
    return static_cast<int>(std::size(kOrderHelmet));
}

bool TailShows(int helmet) {
    if (helmet < 0 || helmet >= kHelmetRows) return true; // drawn as the bare head
    for (const HelmetRange& r : kTailHidden)
        if (In(helmet, r)) return false;
    return true;
}

// The frame of an index entry that can be drawn: a set that is there, an entry that names a
// frame, a duration above 0 and a texture with a size.
const SpriteFrameRecord* DrawableFrame(const SpriteSetView& set, int entry) {
    if (set.m_iTex < 0 || !(set.m_fTexW > 0.0f) || !(set.m_fTexH > 0.0f)) return nullptr;
    const SpriteFrameRecord* f = SpriteSetFrame(set, entry);
    if (!f || f->m_wDuration == 0) return nullptr;
    return f;
}

// The frame's corners (stored inclusive: the right and bottom edges take one pixel more)
// moved to (x, y), and its texture rectangle shifted by (du, dv) pixels over the texture.
void QuadMake(const SpriteFrameRecord& f, const SpriteSetView& set, float x, float y, float du,
              float dv, int part, CharPreviewQuad* q) {
    const float extraX[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    const float extraY[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float left = (f.m_fLeft + du) / set.m_fTexW, right = (f.m_fRight + du) / set.m_fTexW;
    const float top = (f.m_fTop + dv) / set.m_fTexH, bottom = (f.m_fBottom + dv) / set.m_fTexH;
    const float u[4] = {right, left, right, left};
    const float v[4] = {top, top, bottom, bottom};
    q->m_iPart = part;
    q->m_iTex = set.m_iTex;
    for (int i = 0; i < 4; ++i) {
        ScreenVertex& s = q->m_aVertex[i];
        s.x = x + f.m_fCorner[2 * i] + extraX[i];
        s.y = y + f.m_fCorner[2 * i + 1] + extraY[i];
        s.z = 0.0f;
        s.rhw = 1.0f;
        s.color = kOpaqueWhite;
        s.u = u[i];
        s.v = v[i];
    }
}

} // namespace

CharPreviewLooks CharPreviewLooksOf(const CharacterRecord& record) {
    return CharPreviewLooks{record.m_byBodyModel, record.m_byHeadModel, record.m_byHeadColor,
                            record.m_byHelmetShown};
}

int CharPreviewBuild(const CharPreviewLooks& looks, float x, float y,
                     CharPreviewQuad out[kPreviewParts]) {
    const SpriteSetView body = BodySpriteSet(looks.m_iBody);
    const int standEntry = BodyFrameEntry(0, 0, 0);
    const SpriteFrameRecord* bodyFrame = DrawableFrame(body, standEntry);
    if (!bodyFrame) return 0;
    const int* parts = nullptr;
    const int count = PartOrder(looks.m_iHelmet, &parts);
    int built = 0;
    for (int i = 0; i < count && built < kPreviewParts; ++i) {
        float du = 0.0f, dv = 0.0f;
        switch (parts[i]) {
        case PREVIEW_PART_BODY:
            QuadMake(*bodyFrame, body, x, y, 0.0f, 0.0f, PREVIEW_PART_BODY, &out[built++]);
            break;
        case PREVIEW_PART_HEAD: {
            const SpriteSetView head = HeadSpriteSet(looks.m_iHead);
            const SpriteFrameRecord* f = DrawableFrame(head, standEntry);
            if (!f) break;
            HeadColorOffset(looks.m_iHead, looks.m_iHeadColor, &du, &dv);
            QuadMake(*f, head, x + bodyFrame->m_fPivotX, y + bodyFrame->m_fPivotY, du, dv,
                     PREVIEW_PART_HEAD, &out[built++]);
            break;
        }
        case PREVIEW_PART_TAIL: {
            if (!TailShows(looks.m_iHelmet)) break;
            const SpriteSetView tail = TailSpriteSet(looks.m_iHead);
            const SpriteFrameRecord* f = DrawableFrame(tail, standEntry);
            if (!f) break;
            TailColorOffset(looks.m_iHead, looks.m_iHeadColor, &du, &dv);
            QuadMake(*f, tail, x + bodyFrame->m_fPivotX, y + bodyFrame->m_fPivotY, du, dv,
                     PREVIEW_PART_TAIL, &out[built++]);
            break;
        }
        case PREVIEW_PART_HELMET: {
            const SpriteSetView helmet = HelmetSpriteSet(looks.m_iHelmet);
            const SpriteFrameRecord* f =
                DrawableFrame(helmet, HelmetFrameEntry(looks.m_iHelmet, 0, 0, 0));
            if (!f) break;
            QuadMake(*f, helmet, x + bodyFrame->m_fAttachX, y + bodyFrame->m_fAttachY, 0.0f, 0.0f,
                     PREVIEW_PART_HELMET, &out[built++]);
            break;
        }
        default:
            break;
        }
    }
    return built;
}

void CharPreviewDraw(const CharPreviewLooks& looks, float x, float y) {
    IDirect3DDevice8* dev = lpDev;
    if (!dev) return;
    CharPreviewQuad quads[kPreviewParts];
    const int n = CharPreviewBuild(looks, x, y, quads);
    for (int i = 0; i < n; ++i) {
        TextureCacheBind(0, quads[i].m_iTex);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quads[i].m_aVertex, sizeof(ScreenVertex));
    }
}
