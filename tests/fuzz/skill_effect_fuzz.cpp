// Skill effects from any skill reports: the input is an effect-set file and then payloads as
// the skill message carries them ({u16 caster, u16 skill, u8 level, u8 n, u16 x, u16 y, u16
// radius, n x {u16 target, u16 value}}, n above 24 skipped as the handler skips it), each
// followed by one byte of updates to run. Every set number plays the set file; the actors
// stand on a few slots, some of which leave between the reports. A skill id, level, radius,
// target or index entry that reached past a table would show as a read outside it.
#include "tests/fuzz/fuzz.h"
#include "tools/demodata/sprite_set_writer.h"

#include "shell/shell.h"
#include "shell/state.h"
#include "world/skill_effect.h"
#include "world/world.h"

#include <cstring>

namespace {

uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
}

void ActorsPlace() {
    memset(pActorTable, 0, kActorTableBytes);
    memset(pActorSlotMap, 0, kActorSlotMapBytes);
    for (int k = 0; k < 12; ++k) {
        const int slot = k == 11 ? kActorSlots - 1 : 1 + k;
        ActorRecord& a = pActorTable[slot];
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iId = static_cast<uint32_t>(k * 400); // ids 0, 400, ..., 4400
        a.m_fX = float(k * 7), a.m_fY = float(k * 3);
        a.m_vCenter = D3DXVECTOR3(a.m_fX, a.m_fY, 3);
        pActorSlotMap[a.m_iId] = static_cast<WORD>(slot);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 200000) return 0;
    Setup();
    ActorsPlace();
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    iFrameTicks = 1 + data[0] % 3;
    bEnableParticle = data[1] & 1;
    size_t at = 2;
    const size_t setBytes = size >= 4 ? U16(data + 2) : 0;
    at += 2;
    if (setBytes > 0 && at + setBytes <= size) {
        const char* path = fuzz::ScratchPath("cd6");
        fuzz::WriteScratch(path, data + at, setBytes);
        BYTE *index = nullptr, *frames = nullptr;
        if (SpriteSetLoad(path, kEffectSetEntries, &index, &frames, 0)) {
            for (int set = 1; set < kEffectSets; ++set) {
                pEffectSetIndex[set] = index, pEffectSetFrames[set] = frames;
                iEffectSetTex[set] = 0;
                fEffectSetTexW[set] = fEffectSetTexH[set] = 256.0f;
            }
        }
        at += setBytes;
    }
    WORD ids[256], values[256];
    int report = 0;
    while (at + 12 <= size) {
        const uint8_t* p = data + at;
        const int n = p[5];
        if (at + 12 + 4 * size_t(n) > size) break;
        for (int i = 0; i < n; ++i) {
            ids[i] = static_cast<WORD>(U16(p + 12 + 4 * i));
            values[i] = static_cast<WORD>(U16(p + 14 + 4 * i));
        }
        if (n <= 24)
            SkillEffectStart(static_cast<WORD>(U16(p)), static_cast<WORD>(U16(p + 2)), p[4],
                             static_cast<WORD>(U16(p + 6)), static_cast<WORD>(U16(p + 8)),
                             static_cast<WORD>(U16(p + 10)), static_cast<WORD>(n), ids, values);
        at += 12 + 4 * size_t(n);
        if (++report % 3 == 0) { // an actor leaves and fades out
            const int slot = 1 + report % 11;
            pActorSlotMap[pActorTable[slot].m_iId] = 0;
            memset(&pActorTable[slot], 0, sizeof pActorTable[slot]);
        }
        const int updates = at < size ? data[at++] : 1;
        for (int u = 0; u < updates; ++u) {
            bSceneDarken = 0;
            SkillEffectUpdate();
            iFrameCount = (iFrameCount + 1) % 181;
        }
    }
    LogOutEffectStart(1, 2, 3);
    for (int u = 0; u < 200; ++u)
        SkillEffectUpdate();
    BYTE* index = pEffectSetIndex[1];
    BYTE* frames = pEffectSetFrames[1];
    for (int set = 1; set < kEffectSets; ++set) {
        pEffectSetIndex[set] = pEffectSetFrames[set] = nullptr;
        iEffectSetTex[set] = -1;
        fEffectSetTexW[set] = fEffectSetTexH[set] = 0.0f;
    }
    SpriteSetFree(&index, &frames);
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    SpriteSetWriter w(kEffectSetEntries);
    for (int s = 0; s < 8; ++s) {
        SpriteFrameRecord f = SpriteFrameMake(32.0f * s, 0, 32, 32, -16, -32, 3,
                                              FRAME_MAIN | FRAME_SCALE | FRAME_FADE);
        f.m_fAlphaD = -40;
        w.Set(EffectFrameEntry(0, s), w.Add(f));
    }
    w.Set(EffectFrameEntry(1, 0), 3);
    w.Set(EffectFrameEntry(2, 0), 99); // names no frame
    const std::string set = w.Bytes("Seed");
    auto u16 = [](uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    auto report = [&](uint32_t caster, uint32_t skill, int level, std::vector<uint32_t> targets,
                      uint32_t radius, int updates) {
        std::string r = u16(caster) + u16(skill) + char(level) + char(targets.size()) + u16(100) +
                        u16(120) + u16(radius);
        for (uint32_t t : targets)
            r += u16(t) + u16(t % 97 + 1);
        return r + char(updates);
    };
    std::string all;
    for (uint32_t skill : {18u, 20u, 41u, 42u, 43u, 44u, 45u, 46u, 47u, 48u, 49u,  50u, 51u,   52u,
                           53u, 54u, 55u, 56u, 57u, 58u, 59u, 60u, 63u, 99u, 100u, 30u, 65535u})
        all += report(400, skill, 3, {0, 800, 4400, 4799, 9000}, 6, 20);
    const std::string head = std::string{'\x01', '\x01'} + u16(uint32_t(set.size())) + set;
    std::string chain;
    std::vector<uint32_t> many;
    for (int i = 0; i < 24; ++i)
        many.push_back(uint32_t(400 * (i % 12)));
    chain += report(0, 55, 1, many, 65535, 60) + report(9999, 49, 255, {400}, 40000, 200);
    return {head + all, head + chain, std::string{'\x02', '\x00', '\x00', '\x00'} + all};
}
