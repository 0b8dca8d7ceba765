// Millisecond clock, Sleep, the timer capabilities and the periodic multimedia timer.
#include "platform/internal.h"
#include "platform/testing.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Supplies time in three forms: a millisecond counter with Sleep, the local date, and callback
// timers. The counter and Sleep follow either the steady clock or a manual value that tests move,
// and the local date can be fixed separately. Timers do not follow the manual clock: each has its
// own thread waiting on the steady clock, from timeSetEvent until timeKillEvent or, for a
// one-shot, its single call. Separate mutexes guard the sleep log, the fixed date, the period
// counts and the timer table.
std::atomic<bool> gManualClock{false};
std::atomic<DWORD> gManualNow{0};
std::vector<DWORD> gSleeps;
std::mutex gSleepsMutex;
std::atomic<void (*)(DWORD)> gSleepHook{nullptr};

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; intervals should be
// taken by unsigned subtraction.
DWORD RealMilliseconds() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

DWORD timeGetTime() { return gManualClock ? gManualNow.load() : RealMilliseconds(); }

// In manual mode nothing blocks: the request is logged and the clock moves on before the hook
// runs, so at 1000 a Sleep(16) lets the hook see 1016. With the real clock the hook runs before
// the thread sleeps.
void Sleep(DWORD ms) {
    if (gManualClock) {
        {
            // Released before the hook is called, so a hook may clear the log without deadlocking.
            std::lock_guard<std::mutex> lock(gSleepsMutex);
            gSleeps.push_back(ms);
        }
        gManualNow += ms;
        if (auto hook = gSleepHook.load()) hook(ms);
        return;
    }
    if (auto hook = gSleepHook.load()) hook(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Switching either way empties the sleep log but leaves the manual time as it was.
void TestClockManual(bool on) {
    gManualClock = on;
    TestSleepsClear();
}
void TestClockSet(DWORD ms) { gManualNow = ms; }
void TestSleepHook(void (*hook)(DWORD)) { gSleepHook = hook; }
void TestClockAdvance(DWORD ms) { gManualNow += ms; }
const std::vector<DWORD>& TestSleeps() { return gSleeps; }
void TestSleepsClear() {
    std::lock_guard<std::mutex> lock(gSleepsMutex);
    gSleeps.clear();
}

// ---- Local date and time ---------------------------------------------------------------
namespace {
std::mutex gLocalTimeMutex;
bool gLocalTimeFixed = false;
SYSTEMTIME gLocalTime{};
}  // namespace

void GetLocalTime(SYSTEMTIME* st) {
    if (!st) return;
    {
        std::lock_guard<std::mutex> lock(gLocalTimeMutex);
        if (gLocalTimeFixed) {
            *st = gLocalTime;
            return;
        }
    }
    using namespace std::chrono;
    // The seconds and the milliseconds both come from this one reading, so they cannot straddle a
    // second boundary.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1.
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    st->wMilliseconds =
        static_cast<WORD>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

// Null returns GetLocalTime to the system clock; otherwise the time is copied and stays still
// until the next call.
void TestLocalTimeSet(const SYSTEMTIME* st) {
    std::lock_guard<std::mutex> lock(gLocalTimeMutex);
    gLocalTimeFixed = st != nullptr;
    if (st) gLocalTime = *st;
}

// ---- Timer resolution ------------------------------------------------------------------
// Linux sleeps to the millisecond already; the period requests are only counted so that an
// unmatched end is refused as the client expects.
namespace {
std::mutex gPeriodMutex;
// Open requests per period. An entry is erased when its count reaches zero, so a missing key means
// there is nothing to end.
std::map<UINT, int> gPeriods;
}  // namespace

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
    if (period < 1 || period > 1000000) return TIMERR_NOCANDO;
    std::lock_guard<std::mutex> lock(gPeriodMutex);
    ++gPeriods[period];
    return TIMERR_NOERROR;
}

// Each end must match a begin of the same period: after two begins of 1, two ends succeed and a
// third returns TIMERR_NOCANDO.
MMRESULT timeEndPeriod(UINT period) {
    std::lock_guard<std::mutex> lock(gPeriodMutex);
    auto it = gPeriods.find(period);
    if (it == gPeriods.end()) return TIMERR_NOCANDO;
    if (--it->second == 0) gPeriods.erase(it);
    return TIMERR_NOERROR;
}

// ---- Periodic timer --------------------------------------------------------------------
namespace {

// Shared by the table and the timer's thread, so it outlives its removal from the table while the
// thread still runs. The mutex guards stop.
struct Timer {
    UINT id;
    UINT period;
    UINT flags;
    LPTIMECALLBACK proc;
    uintptr_t user;
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;
};

std::mutex gTimersMutex;
std::map<UINT, std::shared_ptr<Timer>> gTimers;
UINT gNextTimerId = 1;
// The id of the timer whose thread this is, 0 on other threads; ids start at 1. It lets
// timeKillEvent recognise a call from the timer's own callback.
thread_local UINT tCurrentTimer = 0;

void TimerRun(std::shared_ptr<Timer> t) {
    using namespace std::chrono;
    tCurrentTimer = t->id;
    auto next = steady_clock::now() + milliseconds(t->period);
    std::unique_lock<std::mutex> lock(t->mutex);
    for (;;) {
        // Returns true only when stop is set; reaching the deadline gives false and leads to the
        // callback.
        if (t->cv.wait_until(lock, next, [&] { return t->stop; })) return;
        // The callback runs unlocked, because timeKillEvent takes this mutex to set stop and may
        // be called from inside it.
        lock.unlock();
        t->proc(t->id, 0, t->user, 0, 0);
        lock.lock();
        if (t->stop || !(t->flags & TIME_PERIODIC)) return;
        // Counted from the last deadline, not from now, so short delays do not add up. With period
        // 10 and deadline 100, a callback ending at 103 gives 110; one ending at 125 gives 135.
        next += milliseconds(t->period);
        auto now = steady_clock::now();
        if (next < now) next = now + milliseconds(t->period);  // never catch up missed periods
    }
}

}  // namespace

UINT timeSetEvent(UINT period, UINT resolution, LPTIMECALLBACK proc, uintptr_t user, UINT flags) {
    (void)resolution;
    if (!proc || period == 0) return 0;
    auto t = std::make_shared<Timer>();
    t->period = period;
    t->flags = flags;
    t->proc = proc;
    t->user = user;
    {
        std::lock_guard<std::mutex> lock(gTimersMutex);
        // The id is set before the thread starts, since TimerRun reads it at once.
        t->id = gNextTimerId++;
        gTimers[t->id] = t;
    }
    t->thread = std::thread(TimerRun, t);
    return t->id;
}

MMRESULT timeKillEvent(UINT id) {
    std::shared_ptr<Timer> t;
    {
        std::lock_guard<std::mutex> lock(gTimersMutex);
        auto it = gTimers.find(id);
        if (it == gTimers.end()) return TIMERR_NOCANDO;
        t = it->second;
        // Taken out under the lock, so just one caller gets to stop a given timer and a second
        // kill is refused. The join below happens without this lock, so a running callback can
        // still set or kill other timers.
        gTimers.erase(it);
    }
    {
        // Setting stop under the timer's mutex keeps the wake-up from falling between the thread's
        // check and its wait.
        std::lock_guard<std::mutex> lock(t->mutex);
        t->stop = true;
    }
    t->cv.notify_all();
    // A thread cannot join itself, so this case lets it finish alone; its own shared_ptr keeps the
    // Timer alive until then.
    if (tCurrentTimer == id) {
        t->thread.detach();  // killed from its own callback: later calls are stopped
    } else {
        t->thread.join();  // waits for a running callback to finish
    }
    return TIMERR_NOERROR;
}
