// Decoding and applying one in-game batch of 16 KB of mixed actor messages in play: moves and
// move modes for a hundred actors, players, monsters and NPCs appearing, chat, places, teams
// and leaves (in a typical mix, and in one where every round has three actors appear), over the
// demo's sprite sets (so that the appear messages find their sets loaded, as they do after the
// first sighting). Target: at most 50 microseconds a batch. And a batch of 16 KB of a big fight:
// blows queued, hit effects with their particle bits, hurt motions, actor effects, casts and
// skills on six targets, emotions, deaths and revivals, with the particle system taking them.
#include "bench/bench_device.h"
#include "engine/particles.h"
#include "engine/texture_cache.h"
#include "net/net.h"
#include "platform/d3d.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tools/demodata/demo_world.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string U16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string U32(uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}
std::string Name(const char* s) {
    std::string n(s);
    n.resize(16, '\0');
    return n;
}

std::string PlayerAppear(unsigned id, unsigned x, unsigned z) {
    return U32(212) + U16(id) + '\0' + '\0' + Name("Walker") + U16(x) + U16(z) + U16(314) +
           U16(10) + U16(x + 3) + U16(z) + U16(0) + U16(100) + '\x01' + '\0' + '\x03' + '\x07' +
           U16(80) + U16(100) + std::string("\x01\x00\x03\x00\x01\x01", 6) + U16(0) + U16(0) +
           U16(0);
}
std::string MonsterAppear(unsigned id, unsigned type, unsigned x, unsigned z) {
    return U32(214) + U16(id) + U16(0) + U16(4) + U16(0) + Name("Slime") + U16(x) + U16(z) +
           U16(0) + U16(5) + U16(x + 1) + U16(z + 1) + U16(type) + U16(100) + U16(30) + U16(30) +
           U16(0) + U16(0);
}
std::string NpcAppear(unsigned id, unsigned x, unsigned z) {
    return U32(213) + U16(id) + U16(0) + Name("Keeper") + U16(x) + U16(z) + U16(471) + U16(1);
}

// One round of messages; the base actors 1..100 stand on the map already. A round of the
// typical mix moves 40 of them and turns 10, and one actor appears (a player, a monster or an
// NPC in turn); the appear-heavy round moves 20 and has all three appear.
std::string Round(unsigned r, bool appearHeavy) {
    const unsigned moves = appearHeavy ? 20 : 40;
    std::string b = U32(221) + U32(moves);
    for (unsigned k = 0; k < moves; ++k)
        b += U16(1 + (r * 7 + k * 5) % 100) + U16(8 + k) + U16(100 + k % 40) + U16(120 + r % 9);
    b += U32(222) + U32(10);
    for (unsigned k = 0; k < 10; ++k)
        b += U16(1 + (r * 3 + k * 11) % 100) + U16(110 + k) + U16(125) + U16(157 * k) + U32(1);
    if (appearHeavy || r % 3 == 0) b += PlayerAppear(200 + r, 120 + r % 10, 130);
    if (appearHeavy || r % 3 == 1) b += MonsterAppear(300 + r, r % 2 ? 5 : 200, 124, 124 + r % 8);
    if (appearHeavy || r % 3 == 2) b += NpcAppear(400 + r, 128, 136);
    const std::string text = "A line of chat of some forty bytes here.";
    b += U32(220) + '\0' + std::string(3, '\0') + Name("Walker") + U16(200 + r) +
         U16(static_cast<unsigned>(text.size())) + text;
    b += U32(223) + U16(1 + r % 100) + U16(128) + U16(128) + U16(0);
    b += U32(317) + U16(200 + r) + U16(2);
    b += U32(215) + U32(1) + U16(200 + r);
    return b;
}

struct Batch16K {
    std::string bytes;
    std::string base; // the hundred actors the rounds move
    int messages = 0;
    explicit Batch16K(bool appearHeavy) {
        for (unsigned r = 0;; ++r) {
            const std::string round = Round(r, appearHeavy);
            if (bytes.size() + round.size() > 16384) break;
            bytes += round;
            messages += appearHeavy ? 9 : 7;
        }
        for (unsigned id = 1; id <= 100; ++id)
            base += id % 3 ? PlayerAppear(id, 100 + id % 40, 100 + id / 3)
                           : MonsterAppear(id, id % 2 ? 5 : 200, 110, 100 + id);
    }
};

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A software device and the texture cache, so that a set's texture loads once, as in play.
void DeviceMake() {
    static IDirect3DDevice8* dev = nullptr;
    if (dev) return;
    setenv("ORVANE_VIDEO", "headless", 1);
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    BenchDeviceMake("WorldBatchBench", Proc, 64, 64, false, &window, &d3d, &dev);
    pTextureCache = TextureCacheCreate(dev);
}

void TablesMake() {
    DeviceMake();
    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
    NetBuffersAlloc();
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/orvane-batch-bench-XXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
        std::string error;
        if (!dir.empty()) DemoSpritesWrite(dir.c_str(), &error);
        atexit([] { std::filesystem::remove_all(dir); });
    }
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.c_str());
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
}

DWORD Apply(const std::string& b) {
    return WorldMessageIn(reinterpret_cast<const BYTE*>(b.data()), static_cast<int>(b.size()));
}

void BM_WorldBatch16K(benchmark::State& state) {
    static const Batch16K typical(false), heavy(true);
    const Batch16K& batch = state.range(0) ? heavy : typical;
    TablesMake();
    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
    wOwnActorSlot = kActorNone;
    Apply(batch.base);
    Apply(batch.bytes); // the sets load once
    for (auto _ : state) {
        state.PauseTiming();
        ActorTableClear();
        Apply(batch.base);
        state.ResumeTiming();
        if (Apply(batch.bytes) != 1) state.SkipWithError("the batch failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(batch.bytes.size()));
    state.counters["bytes"] = static_cast<double>(batch.bytes.size());
    state.counters["messages"] = static_cast<double>(batch.messages);
    GlobalFree(pActorTable);
    GlobalFree(pActorSlotMap);
    pActorTable = nullptr;
    pActorSlotMap = nullptr;
    NetBuffersFree();
}
// Arg 0: the typical mix; 1: three actors appear in every round.
BENCHMARK(BM_WorldBatch16K)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One round of a fight among the hundred base actors: each of four attackers strikes, the
// blows land with their effects, a cast begins, a skill lands on six, and so on.
std::string FightRound(unsigned r) {
    auto id = [&](unsigned k) { return 1 + (r * 13 + k * 7) % 100; };
    std::string b;
    for (unsigned k = 0; k < 4; ++k)
        b += U32(233) + U16(id(k)) + U16(id(k + 4)) + U16(k % 3) + U16(1) + U16(k) + U16(20 + k);
    b += U32(232) + U16(2) + U16(0x0F) + U16(id(5)) + U16(id(1)) + U16(0) + U16(31);
    b += U32(234) + U32(3) + U16(id(4)) + U16(3) + U16(id(5)) + U16(3) + U16(id(6)) + U16(10);
    b += U32(230) + U16(id(7)) + U16(r % 2 ? 3 : 1);
    b += U32(236) + U16(id(8)) + U16(0) + '\x02' + '\x04' + U16(id(9)) + U32(0) + U16(1) + U16(20);
    b += U32(237) + U16(id(10)) + U16(21) + '\x03' + '\x06' + U32(0) + U16(0);
    for (unsigned k = 0; k < 6; ++k)
        b += U16(id(11 + k)) + U16(10 + k);
    b += U32(238) + U16(id(8)) + U16(0);
    b += U32(239) + U16(id(12)) + '\x05' + '\0';
    b += U32(242) + U16(id(13)) + U16(r % 2);
    return b;
}

void BM_CombatBatch16K(benchmark::State& state) {
    std::string fight;
    int messages = 0;
    for (unsigned r = 0; fight.size() + FightRound(r).size() <= 16384; ++r) {
        fight += FightRound(r);
        messages += 13;
    }
    static const Batch16K typical(false);
    TablesMake();
    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
    wOwnActorSlot = kActorNone;
    bEnableParticle = static_cast<DWORD>(state.range(0));
    pParticleSystem = state.range(0) ? ParticleSystemNew(nullptr) : nullptr;
    if (pParticleSystem) pParticleSystem->m_bPageLoaded[0] = 1;
    Apply(typical.base);
    Apply(fight);
    for (auto _ : state) {
        state.PauseTiming();
        ActorTableClear();
        ParticleSystemClear();
        Apply(typical.base);
        state.ResumeTiming();
        if (Apply(fight) != 1) state.SkipWithError("the batch failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fight.size()));
    state.counters["bytes"] = static_cast<double>(fight.size());
    state.counters["messages"] = static_cast<double>(messages);
    ParticleSystemDelete(pParticleSystem);
    pParticleSystem = nullptr;
    GlobalFree(pActorTable);
    GlobalFree(pActorSlotMap);
    pActorTable = nullptr;
    pActorSlotMap = nullptr;
    NetBuffersFree();
}
// Arg 0: particles off (the messages alone); 1: on, into the particle system.
BENCHMARK(BM_CombatBatch16K)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
