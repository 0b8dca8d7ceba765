// One whole play frame of the reference play scene (tests/support/play_scene.h) on the
// 800 x 600 16-bit software device with the default raster threads: GameFrameRender from the
// clear to Present. And the world's share of a play frame for its 399 actors, on its own: the
// actor update, the sprite quads, the draw lists with the terrain cull and the animation step.
// Each counts the heap allocations made in its timed frames ("allocs_per_frame"); a steady
// frame makes none. "cpu_ms_all_threads" is the processor time of every thread a frame.
#include "tests/support/play_scene.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <time.h>

// With glibc the C allocator itself is counted (GlobalAlloc and C code use it, and
// operator new below takes its memory from it); elsewhere only operator new is.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define ORVANE_COUNT_MALLOC 1
#else
#define ORVANE_COUNT_MALLOC 0
#endif

namespace {

std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};

void Counted() {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

// The scene is made once for every benchmark that runs.
PlayScene& Scene() {
    static PlayScene* scene = [] {
        setenv("ORVANE_VIDEO", "headless", 1);
        auto* s = new PlayScene;
        std::string error;
        if (!s->Make(&error)) {
            fprintf(stderr, "the reference play scene could not be made: %s\n", error.c_str());
            abort();
        }
        // Warm: every text in the text renderer's cache, every scratch buffer grown.
        for (int i = 0; i < 5; ++i) {
            s->WorldUpdate();
            s->Frame();
        }
        return s;
    }();
    return *scene;
}

// The processor time of the whole process (every thread), in milliseconds.
double ProcessMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

template <typename Step> void Timed(benchmark::State& state, Step step) {
    gAllocations = 0;
    gCounting = true;
    const double cpu0 = ProcessMs();
    for (auto _ : state)
        step();
    const double cpu = ProcessMs() - cpu0;
    gCounting = false;
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load()) / frames);
    // The work of all threads together, which the machine's other load moves less than the
    // wall-clock time.
    state.counters["cpu_ms_all_threads"] = benchmark::Counter(cpu / frames);
}

void BM_GameFrame(benchmark::State& state) {
    PlayScene& s = Scene();
    Timed(state, [&] { s.Frame(); });
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorldUpdate(benchmark::State& state) {
    PlayScene& s = Scene();
    Timed(state, [&] { s.WorldUpdate(); });
    state.SetItemsProcessed(state.iterations() * PlayScene::kActors);
}
BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

// Every allocation of the process goes through these while the benchmark counts.
void* operator new(size_t n) {
    if (!ORVANE_COUNT_MALLOC) Counted();
    if (void* p = std::malloc(n ? n : 1)) return p;
    std::abort();
}
void* operator new[](size_t n) {
    return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (!ORVANE_COUNT_MALLOC) Counted();
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return operator new(n, std::nothrow);
}
void* operator new(size_t n, std::align_val_t a) {
    Counted();
    const size_t align = static_cast<size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    std::abort();
}
void* operator new[](size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}

#if ORVANE_COUNT_MALLOC
// The C allocator, through glibc's own entry points.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    Counted();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Counted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    Counted();
    return __libc_realloc(p, n);
}
}
#endif
