// The demo data's world files through the client's own loaders: every set, texture and table
// the demo characters, monsters, NPCs, emotions and helmets need loads without a log line,
// every motion the animation steps through has its frames in every direction, and every
// frame's rectangle (with the colour shifts) lies inside its texture. The characters are also
// put together into a picture: $ORVANE_SPRITE_SHEET_PNG, or "sprites.png" in the test's
// scratch folder.
#include "engine/image.h"
#include "engine/texture_cache.h"
#include "tests/support/image_writers.h"
#include "tests/support/png_writer.h"
#include "tests/support/world_fixture.h"
#include "tools/demodata/demo_world.h"
#include "tools/demodata/demodata.h"
#include "world/world.h"
#include "ui/interface_sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Writes the demo files into the fixture's folder and loads every sprite set from them before each
// test. The test bodies only look at the loaded globals, and a set loaded nowhere else has to be
// loaded here.
class DemoWorldTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A fatal failure here leaves SetUp before a loader runs, and GoogleTest then skips the
        // test body, so a failed write is reported once and not as a string of missing sets.
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
        // The message table of the demo (its own line 107) is not the fixture's: the fixture's
        // lines stay, so that log entries read back the same way.
        for (int body : kDemoBodySets) {
            BodySpriteSetLoad(body);
            WeaponSpriteSetLoad(body);
        }
        for (int head : kDemoHeads)
            HeadSpriteSetLoad(head);
        for (int type : kDemoMonsterTypes)
            MonsterSpriteSetLoad(type);
        HelmetSpriteSetLoad();
        CommonSpritesLoad();
    }
};

// The motions the animation steps through for players, with their direction counts.
struct PlayerMotion {
    int motion;
    // Directions run from 0 to dirs - 1.
    int dirs;
};
std::vector<PlayerMotion> PlayerMotions() {
    std::vector<PlayerMotion> m = {{0, 8}, {1, 8}, {2, 8}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}};
    // Weapon class c adds motions 10 + c and 20 + c, so class 2 gives 12 and 22. More than ten
    // classes would make the first range run into the second.
    for (int c = 0; c < kWeaponClasses; ++c)
        m.push_back({10 + c, 4}), m.push_back({20 + c, 4});
    return m;
}

// The frames of one strip, up to its end.
std::vector<const SpriteFrameRecord*> Strip(const SpriteSetView& set,
                                            const std::function<int(int step)>& entry) {
    // The pointers lead to the set's own frames, so the result must not outlive the loaded set.
    std::vector<const SpriteFrameRecord*> out;
    for (int s = 0; s < kSpriteStripSteps; ++s) {
        const SpriteFrameRecord* f = SpriteSetFrame(set, entry(s));
        // A missing frame or a duration of 0 ends the strip, and later steps are not looked at. An
        // empty result therefore means that step 0 itself has no frame. A strip without such an
        // end stops at kSpriteStripSteps.
        if (!f || f->m_wDuration == 0) break;
        out.push_back(f);
    }
    return out;
}

// An empty strip has no hit frame, so this returns false for it.
bool HasHit(const std::vector<const SpriteFrameRecord*>& strip) {
    return std::any_of(strip.begin(), strip.end(),
                       [](const SpriteFrameRecord* f) { return f->m_wFlags & FRAME_HIT; });
}

// Whether the frame's rectangle, shifted, lies inside the texture.
::testing::AssertionResult Inside(const SpriteFrameRecord* f, const SpriteSetView& set,
                                  float du = 0, float dv = 0) {
    // The right and bottom edges may touch the texture's edge: in a texture 256 wide, a right edge
    // of 250 passes with a shift of 6 and fails with 7. The last two comparisons turn away empty
    // or flipped rectangles, and need no shift because it moves both edges alike.
    if (f->m_fLeft + du >= 0 && f->m_fTop + dv >= 0 && f->m_fRight + du <= set.m_fTexW &&
        f->m_fBottom + dv <= set.m_fTexH && f->m_fLeft < f->m_fRight && f->m_fTop < f->m_fBottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rectangle " << f->m_fLeft + du << "," << f->m_fTop + dv << " " << f->m_fRight + du
           << "," << f->m_fBottom + dv << " in " << set.m_fTexW << " x " << set.m_fTexH;
}

} // namespace

TEST_F(DemoWorldTest, EverySetTextureAndTableLoadsThroughTheLoaders) {
    // The message is only built when the check fails, so front() is not called on an empty log.
    EXPECT_TRUE(LogEntries().empty()) << LogEntries().front();
    for (int body : kDemoBodySets) {
        // A set needs both its index, to find frames, and a texture slot of 0 or more. A negative
        // slot means there is nothing to draw, which is how the picture test's layer step reads it
        // too.
        EXPECT_NE(BodySpriteSet(body).m_pIndex, nullptr) << body;
        EXPECT_GE(BodySpriteSet(body).m_iTex, 0) << body;
        EXPECT_NE(WeaponSpriteSet(body, 2).m_pIndex, nullptr) << body;
    }
    for (int head : kDemoHeads) {
        EXPECT_NE(HeadSpriteSet(head).m_pIndex, nullptr) << head;
        EXPECT_GE(HeadSpriteSet(head).m_iTex, 0) << head;
    }
    EXPECT_NE(TailSpriteSet(11).m_pIndex, nullptr);
    EXPECT_GE(TailSpriteSet(11).m_iTex, 0);
    // Weapon textures count from 1, so the last number is included.
    for (int c = 1; c <= kWeaponTextures; ++c)
        EXPECT_GE(WeaponTexture(c, nullptr, nullptr), 0) << c;
    for (int type : kDemoMonsterTypes) {
        EXPECT_NE(MonsterSpriteSet(type).m_pIndex, nullptr) << type;
        EXPECT_GE(MonsterSpriteSet(type).m_iTex, 0) << type;
    }
    // The texture number of a monster type is also its place in the cache's format table. The two
    // types cover both formats: one alpha bit for type 5, eight for type 200.
    EXPECT_EQ(pTextureCache->m_dwFormat[iTexMonster[5]], DWORD(D3DFMT_A1R5G5B5)) << "paletted";
    EXPECT_EQ(pTextureCache->m_dwFormat[iTexMonster[200]], DWORD(D3DFMT_A8R8G8B8));
    EXPECT_NE(HelmetSpriteSet(1).m_pIndex, nullptr);
    EXPECT_GE(iTexHelmet, 0);
    EXPECT_NE(NpcSpriteSet(0).m_pIndex, nullptr);
    EXPECT_GE(iTexNpc, 0);
    EXPECT_NE(EmotionSpriteSet(1).m_pIndex, nullptr);
    EXPECT_GE(iTexEmotion, 0);
    for (int tex : {iTexEffect, iTexExtEffect, iTexSkill, iTexItem, iTexArrow})
        EXPECT_GE(tex, 0);
    // A duration of 0 would mark the end of a strip, so each arrow frame needs more than that.
    for (const SpriteFrameRecord& f : aArrowFrames)
        EXPECT_GT(f.m_wDuration, 0);

    EXPECT_EQ(ItemSkillTablesLoad(), 1u);
    EXPECT_EQ(SkillDataLoad(), 1u);
    EXPECT_EQ(NpcClientDataLoad(), 1u);
    // The log is checked a second time because the table loads above ran after the first check.
    EXPECT_TRUE(LogEntries().empty());
    // From here on the loaded tables are compared with the lists the demo data itself provides,
    // entry by entry under the same index, so a shifted or cut line shows up with its number.
    for (const ItemNameLine& item : DemoItemNames()) {
        EXPECT_EQ(aItemShortNames[item.index], item.shortName) << item.index;
        EXPECT_EQ(aItemNames[item.index], item.longName) << item.index;
    }
    for (const NumberedText& d : DemoItemDescs())
        EXPECT_EQ(aItemDescs[d.index], d.text) << d.index;
    for (const NumberedText& s : DemoSkillNames())
        EXPECT_EQ(aSkillNames[s.index], s.text) << s.index;
    for (const NumberedText& d : DemoSkillDescs())
        EXPECT_EQ(aSkillDescs[d.index], d.text) << d.index;
    for (const NumberedText& t : DemoNpcTexts()) {
        int len = 0;
        const char* text = NpcTextGet(t.index, &len);
        // Building a string from a null pointer is undefined, so a missing text has to stop the
        // test here.
        ASSERT_NE(text, nullptr) << t.index;
        // The string is built from the reported length and not up to a terminator, so a wrong
        // length fails as well as a wrong text.
        EXPECT_EQ(std::string(text, size_t(len)), t.text);
    }
    for (const SkillCosts& c : DemoSkillCosts())
        EXPECT_EQ(memcmp(pSkillData[c.skill].m_wHpCost, c.hp, sizeof c.hp), 0) << c.skill;
    // Big5 texts: at least one double-byte name, and no name the loader would cut.
    EXPECT_TRUE(IsDBCSLeadByte(static_cast<BYTE>(aItemNames[1][0])));
}

TEST_F(DemoWorldTest, EveryMotionHasItsFramesInEveryDirection) {
    for (int body : kDemoBodySets) {
        const int head = body == 3 ? 1 : 11;
        // Body and head are looked up with the same entry number, so both need a strip for each
        // motion and direction or one would vanish while the other plays.
        const SpriteSetView sets[] = {BodySpriteSet(body), HeadSpriteSet(head)};
        for (const PlayerMotion& m : PlayerMotions())
            for (int d = 0; d < m.dirs; ++d)
                for (const SpriteSetView& set : sets) {
                    const auto strip =
                        Strip(set, [&](int s) { return BodyFrameEntry(d, m.motion, s); });
                    EXPECT_FALSE(strip.empty()) << body << " motion " << m.motion << " d " << d;
                    // Motions from 20 up must carry a hit frame, in the head's strip as well as in
                    // the body's.
                    if (m.motion >= 20) {
                        EXPECT_TRUE(HasHit(strip)) << m.motion;
                    }
                }
        // The weapon shows in the cast (wand), the action and the battle motions.
        for (int motion = 5; motion < 30; ++motion) {
            // Motions 8 and 9 are not in PlayerMotions either: its fixed part ends at 7 and the
            // weapon classes start at 10.
            if (motion == 8 || motion == 9) continue;
            for (int d = 0; d < 4; ++d)
                EXPECT_FALSE(Strip(WeaponSpriteSet(body, 6),
                                   [&](int s) { return BodyFrameEntry(d, motion, s); })
                                 .empty())
                    << body << " weapon motion " << motion;
        }
    }
    for (const PlayerMotion& m : PlayerMotions())
        for (int d = 0; d < m.dirs; ++d)
            EXPECT_FALSE(Strip(TailSpriteSet(11), [&](int s) {
                             return BodyFrameEntry(d, m.motion, s);
                         }).empty());
    // The die motion holds its last frame: a strip of more than one step.
    EXPECT_GT(Strip(BodySpriteSet(3), [](int s) { return BodyFrameEntry(1, 4, s); }).size(), 1u);

    for (int type : kDemoMonsterTypes)
        for (int motion : {0, 1, 3, 4, 5, 6, 7, 10, 20})
            for (int d = 0; d < 4; ++d) {
                const auto main = Strip(MonsterSpriteSet(type),
                                        [&](int s) { return MonsterFrameEntry(d, 0, motion, s); });
                // An empty strip would pass the loop below without a single check, so it ends the
                // test here.
                ASSERT_FALSE(main.empty()) << type << " motion " << motion;
                for (const SpriteFrameRecord* f : main)
                    EXPECT_TRUE(f->m_wFlags & FRAME_MAIN) << "layer 0 drives the motion";
                // Of the monster motions listed, only 20 has to carry a hit frame.
                if (motion == 20) {
                    EXPECT_TRUE(HasHit(main));
                }
            }
    for (int model = 0; model < kDemoNpcModels; ++model)
        for (int d = 0; d < 4; ++d)
            EXPECT_FALSE(Strip(NpcSpriteSet(model), [&](int s) {
                             return NpcFrameEntry(d, model, s);
                         }).empty());
    for (int e = 1; e <= kEmotions; ++e) {
        const auto track0 =
            Strip(EmotionSpriteSet(e), [&](int s) { return EmotionFrameEntry(e, 0, s); });
        // Two steps are the least allowed, and the picture test relies on it when it draws step 1
        // of track 0.
        EXPECT_GE(track0.size(), 2u) << e;
    }
    for (int h = 1; h <= kDemoHelmets; ++h)
        for (int motion : {0, 1, 2, 3, 4, 20})
            for (int d = 0; d < 8; ++d)
                EXPECT_NE(SpriteSetFrame(HelmetSpriteSet(h), HelmetFrameEntry(h, motion, d, d / 2)),
                          nullptr)
                    << h << " " << motion << " " << d;
}

TEST_F(DemoWorldTest, EveryRectangleLiesInsideItsTextureWithEveryColourShift) {
    auto all = [](const SpriteSetView& set,
                  const std::function<void(const SpriteFrameRecord*)>& fn) {
        // Entries count from 1, so the last number is included. Gaps are passed over, since
        // whether a needed frame exists is the motion test's question.
        for (int e = 1; e <= set.m_iEntries; ++e)
            if (const SpriteFrameRecord* f = SpriteSetFrame(set, e)) fn(f);
    };
    for (int body : kDemoBodySets) {
        all(BodySpriteSet(body),
            [&](const SpriteFrameRecord* f) { EXPECT_TRUE(Inside(f, BodySpriteSet(body))); });
        for (int c = 1; c <= kWeaponTextures; ++c)
            all(WeaponSpriteSet(body, c), [&](const SpriteFrameRecord* f) {
                EXPECT_TRUE(Inside(f, WeaponSpriteSet(body, c)));
            });
    }
    for (int head : kDemoHeads)
        for (int colour = 0; colour < kHeadColors; ++colour) {
            float du, dv;
            // The shift is in the same units as the frame's rectangle. Each colour reads the same
            // frames moved by its own offset, so a frame that fits with one colour can still leave
            // the texture with another.
            HeadColorOffset(head, colour, &du, &dv);
            all(HeadSpriteSet(head), [&](const SpriteFrameRecord* f) {
                EXPECT_TRUE(Inside(f, HeadSpriteSet(head), du, dv)) << head << " " << colour;
            });
            // The tail has its own offsets, so du and dv are written again. The head's frames have
            // already been checked by then, because the walk calls its function at once.
            TailColorOffset(head, colour, &du, &dv);
            all(TailSpriteSet(head), [&](const SpriteFrameRecord* f) {
                EXPECT_TRUE(Inside(f, TailSpriteSet(head), du, dv)) << head << " " << colour;
            });
        }
    for (int type : kDemoMonsterTypes)
        all(MonsterSpriteSet(type),
            [&](const SpriteFrameRecord* f) { EXPECT_TRUE(Inside(f, MonsterSpriteSet(type))); });
    all(HelmetSpriteSet(1),
        [&](const SpriteFrameRecord* f) { EXPECT_TRUE(Inside(f, HelmetSpriteSet(1))); });
    all(NpcSpriteSet(0),
        [&](const SpriteFrameRecord* f) { EXPECT_TRUE(Inside(f, NpcSpriteSet(0))); });
    all(EmotionSpriteSet(1),
        [&](const SpriteFrameRecord* f) { EXPECT_TRUE(Inside(f, EmotionSpriteSet(1))); });
    // The arrow frames come as a plain array without an index, so a view is made up for them.
    // Inside reads only its texture size.
    const SpriteSetView bow{nullptr, nullptr, 0, iTexArrow, fTexArrowW, fTexArrowH};
    for (const SpriteFrameRecord& f : aArrowFrames)
        EXPECT_TRUE(Inside(&f, bow));
}

// ---- The picture
// ---------------------------------------------------------------------------------
namespace {

// A texture of the demo read back from its file, A8R8G8B8, top row first.
struct Picture {
    // A size of 0 by 0 stands for a picture that could not be loaded. Pixel (x, y) is at y * w +
    // x.
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};
Picture PictureLoad(const std::string& path) {
    Picture p;
    TxbHeader header;
    // The header is read first because the surface must have its size before the pixels can be
    // loaded into it.
    if (!TxbReadHeader(path.c_str(), &header)) return p;
    MemorySurface surface(header.m_wWidth, header.m_wHeight, kImageA8R8G8B8, 0);
    std::vector<BYTE> file(kImageBufferBytes), pixels(kImageBufferBytes);
    UINT w = 0, h = 0;
    // Any result other than 0 is a failure. The size is still 0 then, and QuadDraw paints nothing
    // from such a picture.
    if (!TxbLoadToSurface(path.c_str(), surface.surface(), kImageA8R8G8B8, &w, &h, file.data(),
                          pixels.data()))
        return p;
    p.w = int(w), p.h = int(h);
    p.px = surface.Pixels(w, h);
    return p;
}

// Draws a built quad (vertices 0..3: top right, top left, bottom right, bottom left, in
// sprite space) onto the sheet with the sprite's foot at (ox, oy), 15 pixels a unit.
void QuadDraw(std::vector<uint32_t>& sheet, int sw, int sh, const SpriteVertex q[4],
              const Picture& tex, int ox, int oy, bool additive) {
    // Sprite y runs right and z runs up, while sheet rows run down, hence the minus for z. With
    // the foot at (32, 118), a vertex at y 2 and z 4 lands on (62, 58).
    auto sx = [&](const SpriteVertex& v) { return ox + v.y * 15.0f; };
    auto sy = [&](const SpriteVertex& v) { return oy - v.z * 15.0f; };
    const float ax = sx(q[1]), ay = sy(q[1]);           // top left
    const float ux = sx(q[0]) - ax, uy = sy(q[0]) - ay; // toward top right
    const float vx = sx(q[3]) - ax, vy = sy(q[3]) - ay; // toward bottom left
    const float det = ux * vy - uy * vx;
    // A quad squeezed to a line has no area, and the divisions by det below would fail.
    if (std::fabs(det) < 1e-6f) return;
    const float xs[4] = {sx(q[0]), sx(q[1]), sx(q[2]), sx(q[3])};
    const float ys[4] = {sy(q[0]), sy(q[1]), sy(q[2]), sy(q[3])};
    // The box around the four corners is cut to the sheet, which keeps each write below inside the
    // pixel array, even for a quad hanging over the edge.
    const int x0 = std::max(0, int(std::floor(*std::min_element(xs, xs + 4))));
    const int x1 = std::min(sw, int(std::ceil(*std::max_element(xs, xs + 4))));
    const int y0 = std::max(0, int(std::floor(*std::min_element(ys, ys + 4))));
    const int y1 = std::min(sh, int(std::ceil(*std::max_element(ys, ys + 4))));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f - ax, py = y + 0.5f - ay;
            // Solves the pixel's centre as s times the top edge plus t times the left edge, which
            // also works for a turned quad. For an upright quad of 30 by 60, det is 1800, and a
            // point 7.5 right and 22.5 down gives s 0.25 and t 0.375.
            const float s = (px * vy - py * vx) / det, t = (ux * py - uy * px) / det;
            // Leaving out 1 keeps two quads that share an edge from both painting it.
            if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
            // u follows the top edge and v the left edge, so the texture rectangle is taken to be
            // upright even when the quad is turned.
            const float u = q[1].u + s * (q[0].u - q[1].u), v = q[1].v + t * (q[3].v - q[1].v);
            const int tx = int(u * tex.w), ty = int(v * tex.h);
            // Guards against rounding at the texture's edge and also turns away each texel of an
            // empty picture.
            if (tx < 0 || ty < 0 || tx >= tex.w || ty >= tex.h) continue;
            const uint32_t c = tex.px[size_t(ty) * tex.w + tx];
            const uint32_t a = c >> 24;
            if (!a) continue;
            uint32_t& d = sheet[size_t(y) * sw + x];
            uint32_t out = 0;
            // Only the three colour bytes are mixed. The top byte of a painted pixel becomes 0,
            // which is why the sheet is written as XRGB.
            for (int sh8 = 0; sh8 < 24; sh8 += 8) {
                const uint32_t sc = (c >> sh8) & 0xFF, dc = (d >> sh8) & 0xFF;
                // A source of 200 with alpha 128 over 100 gives 150 when blended and 200 when
                // added. Adding can pass 255 and would spill into the next channel without the
                // cap.
                const uint32_t v8 =
                    additive ? std::min(255u, dc + sc * a / 255) : (sc * a + dc * (255 - a)) / 255;
                out |= v8 << sh8;
            }
            d = out;
        }
}

} // namespace

// The two characters in every direction of motions 0 and 1 (8-way) and of the hurt, cast,
// attack (hit frame) and die motions (4-way), with their weapon (a sword and a wand), a
// helmet on the second; then the monsters, the NPCs and a row of emotions. Only the layer
// order of the front and back views is kept simple: body, head, tail, weapon, helmet.
TEST_F(DemoWorldTest, CharactersMonstersAndNpcsPutTogether) {
    std::map<int, Picture> pictures; // by texture slot
    auto picture = [&](int slot) -> const Picture& {
        // Each texture is read from its file once, at first use. References into a std::map stay
        // valid when more pictures are added.
        if (!pictures.count(slot)) pictures[slot] = PictureLoad(pTextureCache->m_szName[slot]);
        return pictures[slot];
    };
    const int cellW = 64, cellH = 130, columns = 16;
    const int sw = cellW * columns, sh = cellH * 8;
    std::vector<uint32_t> sheet(size_t(sw) * sh, 0xFF507050);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            if ((x / cellW + y / cellH) % 2) sheet[size_t(y) * sw + x] = 0xFF486848;
    int drawn = 0;
    // Finds the frame, builds its quad and paints it with the foot at (cx, cy). The frame is
    // returned even if nothing was painted, because the caller places the head, tail and helmet by
    // the body frame's points. It is null only when the set has no such entry.
    auto layer = [&](const SpriteSetView& set, int entry, int pos, int step, float ox, float oy,
                     float du, float dv, int cx, int cy) -> const SpriteFrameRecord* {
        const SpriteFrameRecord* f = SpriteSetFrame(set, entry);
        if (!f || set.m_iTex < 0) return f;
        SpriteVertex q[4];
        float alpha;
        int32_t add;
        if (SpriteQuadBuild(f, set.m_fTexW, set.m_fTexH, ox, oy, du, dv, pos, step, 0, 9999, q,
                            &alpha, &add)) {
            QuadDraw(sheet, sw, sh, q, picture(set.m_iTex), cx, cy, add != 0);
            // Counts quads built, whether or not a visible pixel came of them.
            ++drawn;
        }
        return f;
    };
    struct Shot {
        int motion, dir, step;
    };
    std::vector<Shot> shots;
    // Two motions in eight directions make 16 shots, exactly one row of the sheet. The four
    // motions in four directions below fill the second.
    for (int motion : {0, 1})
        for (int d = 0; d < 8; ++d)
            shots.push_back({motion, d, motion == 1 ? 0 : 0});
    for (int d = 0; d < 4; ++d)
        shots.push_back({3, d, 0}), shots.push_back({5, d, 0}), shots.push_back({22, d, 1}),
            shots.push_back({4, d, 1});
    // Rounds up, so a row begun counts as a full one: 32 shots in 16 columns give (32 + 15) / 16 =
    // 2 rows.
    const int rowsPerCharacter = int((shots.size() + columns - 1) / columns);
    for (int who = 0; who < 2; ++who) {
        const int body = kDemoBodySets[who], head = kDemoHeads[who];
        // The helmet number is the character's own: 0 for the first, which is taken as none below,
        // and 1 for the second.
        const int colour = who == 1 ? 2 : 0, weapon = who == 0 ? 2 : 6, helmet = who;
        for (size_t i = 0; i < shots.size(); ++i) {
            const Shot& s = shots[i];
            const int cx = int(i % columns) * cellW + cellW / 2;
            // The foot stands 12 pixels above the cell's lower edge, at 118 in the top row.
            const int cy = (who * rowsPerCharacter + int(i / columns)) * cellH + cellH - 12;
            const int entry = BodyFrameEntry(s.dir, s.motion, s.step);
            const SpriteFrameRecord* bodyFrame =
                layer(BodySpriteSet(body), entry, 0, s.step, 0, 0, 0, 0, cx, cy);
            // Without a body frame there is no pivot to hang the other layers on, so the whole
            // shot is left out.
            if (!bodyFrame) continue;
            float du, dv;
            HeadColorOffset(head, colour, &du, &dv);
            layer(HeadSpriteSet(head), entry, 1, s.step, bodyFrame->m_fPivotX, bodyFrame->m_fPivotY,
                  du, dv, cx, cy);
            TailColorOffset(head, colour, &du, &dv);
            layer(TailSpriteSet(head), entry, 2, s.step, bodyFrame->m_fPivotX, bodyFrame->m_fPivotY,
                  du, dv, cx, cy);
            // Of the motions shown, the weapon appears in 22, and in cast motion 5 only for weapon
            // 6.
            if (s.motion > 10 || (weapon == 6 && s.motion == 5))
                layer(WeaponSpriteSet(body, weapon), entry, 3, s.step, 0, 0, 0, 0, cx, cy);
            if (helmet > 0) {
                // Motions 0 to 2 already have eight directions. The others have four, which become
                // the odd ones of the eight: 0, 1, 2, 3 give 1, 3, 5, 7.
                const int d8 = s.motion <= 2 ? s.dir : 2 * s.dir + 1;
                layer(HelmetSpriteSet(helmet), HelmetFrameEntry(helmet, s.motion, d8, s.dir), 4, 0,
                      bodyFrame->m_fAttachX, bodyFrame->m_fAttachY, 0, 0, cx, cy);
            }
        }
    }
    int row = 2 * rowsPerCharacter;
    int column = 0;
    auto next = [&](int* cx, int* cy) {
        // The row changes only when another cell is asked for, so a row filled to its end leaves
        // no blank row when the next group moves on by one.
        if (column == columns) column = 0, ++row;
        *cx = column++ * cellW + cellW / 2;
        *cy = row * cellH + cellH - 12;
    };
    for (int type : {5, 200, 201, 202})
        for (int motion : {0, 20, 4})
            for (int d = 0; d < 4; ++d) {
                // Types 5 and 200 are shown in full, 12 cells each, and the other two with a
                // single cell, 26 in all. They take rows 4 and 5, and the NPCs start in row 6.
                if (type != 5 && type != 200 && (motion != 0 || d > 0)) continue;
                const int step = motion == 0 ? 0 : 1;
                int cx, cy;
                next(&cx, &cy);
                for (int l = 0; l < kActorLayers; ++l)
                    layer(MonsterSpriteSet(type), MonsterFrameEntry(d, l, motion, step), l, step, 0,
                          0, 0, 0, cx, cy);
            }
    column = 0, ++row;
    for (int model = 0; model < kDemoNpcModels; ++model)
        for (int d = 0; d < 4; ++d) {
            int cx, cy;
            next(&cx, &cy);
            // Neighbouring directions alternate between steps 0 and 1, so both show without extra
            // cells.
            layer(NpcSpriteSet(model), NpcFrameEntry(d, model, d % 2), 0, 0, 0, 0, 0, 0, cx, cy);
        }
    for (int e = 1; e <= 12; ++e) {
        int cx, cy;
        next(&cx, &cy);
        // Both tracks of an emotion get the same shift and the same cell, so that they lie on top
        // of each other as one picture.
        layer(EmotionSpriteSet(e), EmotionFrameEntry(e, 0, 1), 0, 0, 0, -40, 0, 0, cx, cy);
        layer(EmotionSpriteSet(e), EmotionFrameEntry(e, 1, 0), 1, 0, 0, -40, 0, 0, cx, cy);
    }
    // The 64 character shots give at most 128 body and head quads, so the count can only pass 200
    // when other layers are drawn too.
    EXPECT_GT(drawn, 200);
    const char* env = getenv("ORVANE_SPRITE_SHEET_PNG");
    // A variable that is set but empty counts as not set.
    const std::string path = env && *env ? env : dir.File("sprites.png");
    ASSERT_TRUE(PngWriteXrgb(path, sheet, sw, sh)) << path;
}
