// The triangle queue and its worker pool. The device queues screen-space triangles with a
// pointer to an immutable copy of their draw's state; a flush cuts the rows they cover into
// bands and hands the bands out to the pool's threads (the caller takes its share too). A
// band draws, in submission order, every triangle that reaches it, and bands do not share a
// pixel, so the picture is the one the single-threaded path draws, byte for byte.
#include "platform/d3d/raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {
namespace {

constexpr int kMaxThreads = 8;
// A full queue is flushed before it grows past this many triangles (about 6 MB).
constexpr size_t kQueueLimit = 32768;
// Work below this many pixels (estimated from the triangles' areas) is drawn by the caller
// alone: handing it over would cost more than it saves.
constexpr int64_t kInlinePixels = 4096;
// Bands per thread: enough for the threads to even out uneven rows.
constexpr int kBandsPerThread = 4;
constexpr int kMinBandRows = 4;

struct QueuedTri {
    const State* state;
    int y0, y1; // rows drawn, bottom excluded
    Vertex v[3];
};

struct Pool {
    // Owned by the calling thread.
    bool started = false;
    int threads = 1; // the caller included
    std::vector<std::thread> workers;
    State current{};
    Target target{};
    bool haveTarget = false;
    const State* stored = nullptr; // the copy of current the queue holds, if any
    std::deque<State> states;
    std::vector<QueuedTri> tris;
    int64_t pixels = 0; // twice the estimated area of the queued triangles
    std::vector<uint32_t> bandStart, bandTris;

    // The job of a flush, fixed while it runs.
    int bandY0 = 0, bandRows = 0, bandCount = 0;
    std::atomic<int> nextBand{0};

    std::mutex mutex;
    std::condition_variable wake, done;
    uint64_t generation = 0; // one per flush handed to the workers
    int busy = 0;            // workers still on the current flush
    bool stop = false;
};

// Never destroyed: workers may still wait on it while the program's statics go away; their
// threads are joined by QueueRelease.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

int ThreadsWanted() {
    int n = static_cast<int>(std::thread::hardware_concurrency());
    n = std::clamp(n, 1, kMaxThreads);
    if (const char* env = std::getenv("ORVANE_RASTER_THREADS")) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && v >= 1) n = static_cast<int>(std::min<long>(v, 64));
    }
    return n;
}

void BandsDraw(Pool& p) {
    for (;;) {
        const int b = p.nextBand.fetch_add(1, std::memory_order_relaxed);
        if (b >= p.bandCount) return;
        const int y0 = p.bandY0 + b * p.bandRows, y1 = y0 + p.bandRows;
        for (uint32_t k = p.bandStart[b]; k < p.bandStart[b + 1]; ++k) {
            const QueuedTri& t = p.tris[p.bandTris[k]];
            DrawTriangle(*t.state, p.target, t.v[0], t.v[1], t.v[2], y0, y1);
        }
    }
}

// seen: the generation when the worker was made, so that it waits for the next one.
void WorkerRun(Pool* p, uint64_t seen) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(p->mutex);
            p->wake.wait(lock, [&] { return p->stop || p->generation != seen; });
            if (p->stop) return;
            seen = p->generation;
        }
        BandsDraw(*p);
        std::lock_guard<std::mutex> lock(p->mutex);
        if (--p->busy == 0) p->done.notify_one();
    }
}

void PoolStart(Pool& p) {
    p.started = true;
    p.threads = ThreadsWanted();
    p.stop = false;
    for (int i = 1; i < p.threads; ++i)
        p.workers.emplace_back(WorkerRun, &p, p.generation);
}

// Sorts the queued triangles into bands of rows, each band's in submission order.
void BandsBuild(Pool& p) {
    int lo = INT32_MAX, hi = INT32_MIN;
    for (const QueuedTri& t : p.tris)
        lo = std::min(lo, t.y0), hi = std::max(hi, t.y1);
    const int rows = hi - lo;
    const int wanted = p.threads * kBandsPerThread;
    p.bandRows = std::max(kMinBandRows, (rows + wanted - 1) / wanted);
    p.bandCount = (rows + p.bandRows - 1) / p.bandRows;
    p.bandY0 = lo;
    p.bandStart.assign(static_cast<size_t>(p.bandCount) + 1, 0);
    for (const QueuedTri& t : p.tris) {
        const int b0 = (t.y0 - lo) / p.bandRows, b1 = (t.y1 - 1 - lo) / p.bandRows;
        for (int b = b0; b <= b1; ++b)
            ++p.bandStart[b + 1];
    }
    for (int b = 0; b < p.bandCount; ++b)
        p.bandStart[b + 1] += p.bandStart[b];
    p.bandTris.resize(p.bandStart[p.bandCount]);
    std::vector<uint32_t> fill(p.bandStart.begin(), p.bandStart.end() - 1);
    for (uint32_t i = 0; i < p.tris.size(); ++i) {
        const QueuedTri& t = p.tris[i];
        const int b0 = (t.y0 - lo) / p.bandRows, b1 = (t.y1 - 1 - lo) / p.bandRows;
        for (int b = b0; b <= b1; ++b)
            p.bandTris[fill[b]++] = i;
    }
}

void QueueClear(Pool& p) {
    p.tris.clear();
    p.states.clear();
    p.stored = nullptr;
    p.pixels = 0;
}

} // namespace

void QueueState(const State& state, const Target& target) {
    Pool& p = ThePool();
    if (!p.started) PoolStart(p);
    const bool sameTarget = p.haveTarget && target.color == p.target.color &&
                            target.colorPitch == p.target.colorPitch &&
                            target.width == p.target.width && target.height == p.target.height &&
                            target.format == p.target.format && target.depth == p.target.depth &&
                            target.depthPitch == p.target.depthPitch;
    // One target per flush: a later draw may sample what an earlier one drew into another.
    if (!sameTarget) {
        QueueFlush();
        p.target = target;
        p.haveTarget = true;
    }
    p.current = state;
    p.stored = nullptr;
}

void QueueTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    Pool& p = ThePool();
    if (p.threads <= 1) {
        DrawTriangle(p.current, p.target, a, b, c, p.current.clipY0, p.current.clipY1);
        return;
    }
    int y0, y1;
    if (!TriangleRows(p.current, p.target, a, b, c, &y0, &y1)) return;
    if (p.tris.size() >= kQueueLimit) QueueFlush();
    if (!p.stored) {
        p.states.push_back(p.current);
        p.stored = &p.states.back();
    }
    p.tris.push_back(QueuedTri{p.stored, y0, y1, {a, b, c}});
    // Twice the area in pixels, from the unsnapped corners (only an estimate of the work).
    const float area2 = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    p.pixels += static_cast<int64_t>(std::min(area2, 1.0e8f)) + 2 * (y1 - y0);
}

void QueueFlush() {
    Pool& p = ThePool();
    if (p.tris.empty()) return;
    if (p.workers.empty() || p.pixels < 2 * kInlinePixels) {
        for (const QueuedTri& t : p.tris)
            DrawTriangle(*t.state, p.target, t.v[0], t.v[1], t.v[2], t.y0, t.y1);
        QueueClear(p);
        return;
    }
    BandsBuild(p);
    p.nextBand.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.busy = static_cast<int>(p.workers.size());
        ++p.generation;
    }
    p.wake.notify_all();
    BandsDraw(p);
    {
        std::unique_lock<std::mutex> lock(p.mutex);
        p.done.wait(lock, [&] { return p.busy == 0; });
    }
    QueueClear(p);
}

void QueueRelease() {
    Pool& p = ThePool();
    QueueFlush();
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.stop = true;
    }
    p.wake.notify_all();
    for (std::thread& t : p.workers)
        t.join();
    p.workers.clear();
    p.started = false;
    p.threads = 1;
    p.haveTarget = false;
    std::vector<QueuedTri>().swap(p.tris);
    std::vector<uint32_t>().swap(p.bandTris);
    std::vector<uint32_t>().swap(p.bandStart);
    p.states.clear();
}

int QueueThreads() {
    return ThePool().threads;
}

} // namespace raster
