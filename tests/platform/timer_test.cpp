/*
 * Exercises the multimedia timer and millisecond clock calls. The timer tests share one slow
 * callback that counts its runs and flags when it is inside, and they clear the count before
 * starting a timer. The clock test swaps real time for a manual clock, then puts it back.
 */
#include "platform/testing.h"
#include "platform/win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> gCalls{0};
std::atomic<bool> gInCallback{false};

void CountingProc(UINT, UINT, uintptr_t, uintptr_t, uintptr_t) {
    gInCallback = true;
    ++gCalls;
    Sleep(5);  // a callback that takes a while: kill must wait for it
    gInCallback = false;
}

}  // namespace

TEST(Timer, PeriodicCallsStopForGoodAtKill) {
    gCalls = 0;
    UINT id = timeSetEvent(2, 1, CountingProc, 0, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    while (gCalls < 3) Sleep(1);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    EXPECT_FALSE(gInCallback);  // a running call finished before kill returned
    int after = gCalls;
    // 30 ms spans about fifteen 2 ms periods, so a timer that survived the kill would raise the
    // count.
    Sleep(30);
    EXPECT_EQ(gCalls, after);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);  // already gone
}

TEST(Timer, OneShotRunsOnce) {
    gCalls = 0;
    UINT id = timeSetEvent(1, 1, CountingProc, 0, TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    while (gCalls < 1) Sleep(1);
    Sleep(20);
    EXPECT_EQ(gCalls, 1);
    timeKillEvent(id);
}

TEST(Timer, CapsAndPeriods) {
    TIMECAPS caps;
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_GE(caps.wPeriodMin, 1u);
    EXPECT_EQ(timeBeginPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(caps.wPeriodMin), TIMERR_NOCANDO);  // no matching begin
    // A delay of 0 lies below the minimum period, so no timer starts and the id is 0.
    EXPECT_EQ(timeSetEvent(0, 1, CountingProc, 0, TIME_PERIODIC), 0u);
}

TEST(Clock, ManualClockDrivesTimeAndSleep) {
    TestClockManual(true);
    TestClockSet(0xFFFFFFF0u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    Sleep(1000);
    Sleep(32);
    // 0xFFFFFFF0 is 16 short of the wrap, so 1032 ms later the clock reads 1016.
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u + 1032u);  // wraps like a u32
    ASSERT_EQ(TestSleeps().size(), 2u);
    EXPECT_EQ(TestSleeps()[0], 1000u);
    TestClockManual(false);
    DWORD a = timeGetTime();
    Sleep(10);
    EXPECT_GE(timeGetTime() - a, 10u);
}
