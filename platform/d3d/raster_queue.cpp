// The triangle queue and its worker pool. The device queues screen-space triangles with a
// pointer to an immutable copy of their draw's state; a flush cuts the rows they cover into
// bands and hands the bands out to the pool's threads (the caller takes its share too). A
// band draws, in submission order, every triangle that reaches it, and bands do not share a
// pixel, so the picture is the one the single-threaded path draws, byte for byte.
//
// While the caller goes on queueing, a batch that holds enough work is handed to the worker
// threads alone, and the caller fills the other batch; a batch is only handed over once the
// one before it is drawn, so batches land in order too.
#include "platform/d3d/raster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {
namespace {

// The most threads ORVANE_RASTER_THREADS may ask for, and the most the default (the processor
// count) gives: on a shared 15-processor machine a frame took a quarter less time on 12
// threads than on 8, while from 13 on the threads began to lose time to the machine's other
// guests, and a band whose thread is held up holds up its whole batch.
constexpr int kMaxThreads = 16;
constexpr int kDefaultMaxThreads = 12;
// A full queue is flushed before it grows past this many triangles (about 6 MB).
constexpr size_t kQueueLimit = 32768;
// Work below this many pixels (estimated from the triangles' areas) is drawn by the caller
// alone: handing it over would cost more than it saves.
constexpr int64_t kInlinePixels = 4096;
// Bands per thread: enough for the threads to even out uneven rows.
constexpr int kBandsPerThread = 4;
constexpr int kMinBandRows = 4;
// A batch is handed to the workers while the caller queues on once it holds this many pixels.
constexpr int64_t kHandOutPixels = 65536;
// How long a thread out of work waits for more before it sleeps.
constexpr std::chrono::microseconds kSpin{300};

// A triangle, or a fill when state is null.
struct QueuedTri {
    QueuedTri() {} // left unset: Slot's caller writes every field it reads
    const State* state;
    int y0, y1;     // rows drawn, bottom excluded
    int64_t pixels; // twice its estimated area
    union {
        Vertex v[3];
        Fill fill;
    };
};

void FillRows(const Fill& f, int y0, int y1) {
    for (int y = std::max(y0, f.y0); y < std::min(y1, f.y1); ++y) {
        uint8_t* row = f.base + static_cast<ptrdiff_t>(y) * f.pitch;
        if (f.bytes == 2)
            std::fill(reinterpret_cast<uint16_t*>(row) + f.x0,
                      reinterpret_cast<uint16_t*>(row) + f.x1, static_cast<uint16_t>(f.value));
        else
            std::fill(reinterpret_cast<uint32_t*>(row) + f.x0,
                      reinterpret_cast<uint32_t*>(row) + f.x1, f.value);
    }
}

// Draws the rows y0 up to y1 of a queued triangle or fill.
void Draw(const QueuedTri& q, const Target& target, int y0, int y1) {
    if (q.state)
        DrawTriangle(*q.state, target, q.v[0], q.v[1], q.v[2], y0, y1);
    else
        FillRows(q.fill, y0, y1);
}

// The copies of the states a batch's triangles point to. A batch holds at most kQueueLimit
// triangles and each adds at most one state, so with that much room reserved the copies never
// move while the batch fills, and a steady frame allocates nothing here.
class StateStore {
  public:
    const State* Add(const State& s) {
        if (states_.capacity() < kQueueLimit) states_.reserve(kQueueLimit);
        states_.push_back(s);
        return &states_.back();
    }
    void Clear() { states_.clear(); }
    void Release() { std::vector<State>().swap(states_); }

  private:
    std::vector<State> states_;
};

// A batch's rows are cut into at most this many bands.
constexpr int kMaxBands = kMaxThreads * kBandsPerThread;

// Triangles queued for one target, with the states they point to, sorted into bands of the
// target's rows as they come, so that handing the batch out costs next to nothing while every
// thread waits for it. The vectors keep their room between batches, and Reserve gives them the
// room a full batch needs (only address space until it is used), so that how the caller and
// the workers happen to cut the frame into batches never makes one grow.
struct Batch {
    Target target{};
    StateStore states;
    std::vector<QueuedTri> tris;
    int64_t pixels = 0; // twice the estimated area of the triangles
    // Band b is rows b * bandRows up to (b + 1) * bandRows of the target; bandCount is 0 until
    // the first entry sets them.
    int bandRows = 0, bandCount = 0;
    // Band b's entries in submission order, from b * kQueueLimit on: a batch has at most
    // kQueueLimit entries, each at most once in a band.
    std::unique_ptr<uint32_t[]> bandTris;
    uint32_t bandLen[kMaxBands] = {};
    int64_t bandCost[kMaxBands] = {};
    // Once handed out: the bands from the most work to the least.
    uint32_t bandOrder[kMaxBands] = {};

    void Reserve() {
        tris.reserve(kQueueLimit);
        // Left uninitialised: only the pages the bands reach are ever touched.
        if (!bandTris) bandTris.reset(new uint32_t[static_cast<size_t>(kMaxBands) * kQueueLimit]);
    }
    // Cuts the rows of a target of this height into bands for this many threads.
    void BandsSet(int height, int threads) {
        const int wanted = threads * kBandsPerThread;
        bandRows = std::max(kMinBandRows, (height + wanted - 1) / wanted);
        bandCount = std::clamp((height + bandRows - 1) / bandRows, 1, kMaxBands);
    }
    // Adds entry i, which draws rows y0 up to y1, to the bands it reaches.
    void BandsAdd(uint32_t i, int y0, int y1, int64_t entryPixels) {
        const int b0 = std::clamp(y0 / bandRows, 0, bandCount - 1),
                  b1 = std::clamp((y1 - 1) / bandRows, 0, bandCount - 1);
        // The work of a row: the triangle's setup and its pixels, as if spread evenly.
        const int64_t perRow = 64 + entryPixels / (2 * (y1 - y0));
        for (int b = b0; b <= b1; ++b) {
            bandTris[static_cast<size_t>(b) * kQueueLimit + bandLen[b]++] = i;
            const int r0 = std::max(y0, b * bandRows), r1 = std::min(y1, (b + 1) * bandRows);
            bandCost[b] += perRow * (r1 - r0);
        }
    }
    void Clear() {
        tris.clear();
        states.Clear();
        pixels = 0;
        for (int b = 0; b < bandCount; ++b)
            bandLen[b] = 0, bandCost[b] = 0;
        bandCount = 0;
    }
    void Release() {
        Clear();
        states.Release();
        std::vector<QueuedTri>().swap(tris);
        bandTris.reset();
    }
};

struct Pool {
    // Owned by the calling thread.
    bool started = false;
    int threads = 1; // the caller included
    std::vector<std::thread> workers;
    State current{};
    Target target{};
    bool haveTarget = false;
    const State* stored = nullptr; // the copy of current the filling batch holds, if any
    Batch batches[2];
    int filling = 0;        // the batch being queued into; the other may be with the workers
    bool handedOut = false; // the other batch went to the workers and was not waited for

    // The job being drawn: its batch, fixed until every band of it is drawn, and the ticket
    // the threads take its bands with: the job's number in the high 32 bits, its band count in
    // the next 16 and the next band to take in the low 16. A thread owns a band once its
    // compare-and-swap moved the ticket on (the number keeps one that read the ticket of an
    // earlier job from moving on a later one's). The job is done when its bands are drawn,
    // whoever drew them, so a worker the system wakes late never holds it up.
    Batch* job = nullptr;
    std::atomic<uint64_t> ticket{0};
    std::atomic<int> bandsDone{0}; // bands of the current job drawn

    std::mutex mutex;
    std::condition_variable wake, done;
    std::atomic<bool> stop{false}; // set under the mutex, read by spinning threads without it
};

// Never destroyed: workers may still wait on it while the program's statics go away; their
// threads are joined by QueueRelease.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

int ThreadsWanted() {
    int n = static_cast<int>(std::thread::hardware_concurrency());
    n = std::clamp(n, 1, kDefaultMaxThreads);
    if (const char* env = std::getenv("ORVANE_RASTER_THREADS")) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && v >= 1)
            n = static_cast<int>(std::min<long>(v, kMaxThreads));
    }
    return n;
}

constexpr uint64_t kTicketBands = 0xFFFF;
static_assert(kMaxBands <= static_cast<int>(kTicketBands));

bool BandsLeft(uint64_t ticket) {
    return (ticket & kTicketBands) < ((ticket >> 16) & kTicketBands);
}

// Takes and draws bands of the current job until none is left to take.
void BandsDraw(Pool& p) {
    uint64_t t = p.ticket.load(std::memory_order_acquire);
    while (BandsLeft(t)) {
        if (!p.ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            continue;
        // The band is ours: the job cannot change before it is drawn.
        const Batch& job = *p.job;
        const int count = job.bandCount; // the batch may be refilled once its bands are drawn
        const int b = static_cast<int>(job.bandOrder[t & kTicketBands]);
        const int y0 = b * job.bandRows, y1 = y0 + job.bandRows;
        const uint32_t* entries = job.bandTris.get() + static_cast<size_t>(b) * kQueueLimit;
        for (uint32_t k = 0; k < job.bandLen[b]; ++k)
            Draw(job.tris[entries[k]], job.target, y0, y1);
        if (p.bandsDone.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            std::lock_guard<std::mutex> lock(p.mutex);
            p.done.notify_one();
        }
        t = p.ticket.load(std::memory_order_acquire);
    }
}

// Waits a little while, without sleeping, for ready() to come true; false when it did not.
// Within a frame the next batch, or the last band of one, usually comes within a fraction of a
// millisecond, and waking a thread that went to sleep costs the waker a system call and the
// sleeper a long start; the bound keeps an idle pool from using the processor for long.
template <class Pred> bool SpinFor(Pred ready) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause(); // lets the other thread of the core run meanwhile
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}

void WorkerRun(Pool* p) {
    const auto work = [p] { return BandsLeft(p->ticket.load(std::memory_order_acquire)); };
    for (;;) {
        if (!SpinFor([&] { return work() || p->stop; }) || p->stop) {
            std::unique_lock<std::mutex> lock(p->mutex);
            p->wake.wait(lock, [&] { return p->stop || work(); });
            if (p->stop) return;
        }
        BandsDraw(*p);
    }
}

void PoolStart(Pool& p) {
    p.started = true;
    p.threads = ThreadsWanted();
    p.stop = false;
    for (int i = 1; i < p.threads; ++i)
        p.workers.emplace_back(WorkerRun, &p);
    if (p.threads > 1)
        for (Batch& j : p.batches)
            j.Reserve();
}

// Orders a batch's bands from the longest to the shortest, so that the threads finish close
// together; equal ones in row order (a sort that needs no scratch memory).
void BandsOrder(Batch& j) {
    for (int b = 0; b < j.bandCount; ++b)
        j.bandOrder[b] = static_cast<uint32_t>(b);
    std::sort(j.bandOrder, j.bandOrder + j.bandCount, [&](uint32_t a, uint32_t b) {
        return j.bandCost[a] != j.bandCost[b] ? j.bandCost[a] > j.bandCost[b] : a < b;
    });
}

bool JobDone(const Pool& p) {
    return p.bandsDone.load(std::memory_order_acquire) == p.job->bandCount;
}

// Draws the bands of the current job nobody has taken yet and waits until all are drawn.
void JobFinish(Pool& p) {
    BandsDraw(p);
    if (SpinFor([&] { return JobDone(p); })) return;
    std::unique_lock<std::mutex> lock(p.mutex);
    p.done.wait(lock, [&] { return JobDone(p); });
}

// Draws what is left of the batch handed to the workers, waits until it is drawn, and
// empties it.
void HandedOutWait(Pool& p) {
    if (!p.handedOut) return;
    JobFinish(p);
    p.batches[p.filling ^ 1].Clear();
    p.handedOut = false;
}

// Gives the filling batch to the workers. With the caller drawing its share, returns when
// the batch is drawn; without, at once, and the caller fills the other batch meanwhile.
void HandOut(Pool& p, bool callerDraws) {
    HandedOutWait(p);
    Batch& j = p.batches[p.filling];
    j.target = p.target;
    BandsOrder(j);
    p.job = &j;
    p.bandsDone.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        const uint64_t number = (p.ticket.load(std::memory_order_relaxed) >> 32) + 1;
        p.ticket.store(number << 32 | static_cast<uint64_t>(j.bandCount) << 16,
                       std::memory_order_release);
    }
    p.wake.notify_all();
    if (callerDraws) {
        JobFinish(p);
        j.Clear();
    } else {
        p.handedOut = true;
        p.filling ^= 1;
    }
    p.stored = nullptr;
}

// Makes target the one queued draws go to, flushing what was queued for another.
void TargetSet(Pool& p, const Target& target) {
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
}

// Room for one more entry at the end of the filling batch (a full batch is flushed first).
// The entry is written there in place: built elsewhere and copied, its fields would be
// read back in wider pieces than they were written, which the processor cannot forward.
QueuedTri& Slot(Pool& p) {
    if (p.batches[p.filling].tris.size() >= kQueueLimit) QueueFlush();
    return p.batches[p.filling].tris.emplace_back();
}

// Queues the entry Slot gave once it is written, handing the batch to the workers when it
// holds enough work and they are free.
void Queue(Pool& p, QueuedTri& added) {
    Batch* j = &p.batches[p.filling];
    if (added.state) {
        if (!p.stored) p.stored = j->states.Add(p.current);
        added.state = p.stored;
    }
    j->pixels += added.pixels;
    if (j->bandCount == 0) j->BandsSet(p.target.height, p.threads);
    j->BandsAdd(static_cast<uint32_t>(j->tris.size() - 1), added.y0, added.y1, added.pixels);
    if (j->pixels >= 2 * kHandOutPixels && (!p.handedOut || JobDone(p))) HandOut(p, false);
}

} // namespace

void QueueState(const State& state, const Target& target) {
    Pool& p = ThePool();
    if (!p.started) PoolStart(p);
    TargetSet(p, target);
    p.current = state;
    p.stored = nullptr;
}

void QueueFill(const Target& target, const Fill& fill) {
    Pool& p = ThePool();
    if (!p.started) PoolStart(p);
    if (fill.x0 >= fill.x1 || fill.y0 >= fill.y1) return;
    if (p.threads <= 1) {
        FillRows(fill, fill.y0, fill.y1);
        return;
    }
    TargetSet(p, target);
    QueuedTri& q = Slot(p);
    q.state = nullptr;
    q.y0 = fill.y0, q.y1 = fill.y1;
    // A filled pixel costs far less than a drawn one.
    q.pixels = 2 * static_cast<int64_t>(fill.x1 - fill.x0) * (fill.y1 - fill.y0) / 8 +
               2 * (fill.y1 - fill.y0);
    q.fill = fill;
    Queue(p, q);
}

void QueueTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    Pool& p = ThePool();
    if (p.threads <= 1) {
        DrawTriangle(p.current, p.target, a, b, c, p.current.clipY0, p.current.clipY1);
        return;
    }
    int y0, y1;
    if (!TriangleRows(p.current, p.target, a, b, c, &y0, &y1)) return;
    QueuedTri& q = Slot(p);
    q.state = &p.current; // replaced by the batch's copy
    q.y0 = y0, q.y1 = y1;
    // Twice the area in pixels, from the unsnapped corners (only an estimate of the work).
    const float area2 = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    q.pixels = static_cast<int64_t>(std::min(area2, 1.0e8f)) + 2 * (y1 - y0);
    q.v[0] = a, q.v[1] = b, q.v[2] = c;
    Queue(p, q);
}

void QueueFlush() {
    Pool& p = ThePool();
    HandedOutWait(p);
    Batch& j = p.batches[p.filling];
    if (j.tris.empty()) return;
    if (p.workers.empty() || j.pixels < 2 * kInlinePixels) {
        for (const QueuedTri& t : j.tris)
            Draw(t, p.target, t.y0, t.y1);
        j.Clear();
        p.stored = nullptr;
        return;
    }
    HandOut(p, true);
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
    p.job = nullptr;
    for (Batch& j : p.batches)
        j.Release();
}

int QueueThreads() {
    return ThePool().threads;
}

} // namespace raster
