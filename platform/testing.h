// Hooks for tests: a manual clock, message injection and message-box capture.
// The client itself never includes this header.
#pragma once

#include "platform/win.h"

#include <string>
#include <vector>

// ---- Manual clock ----------------------------------------------------------------------
// While on, timeGetTime returns the set value and Sleep advances it instead of waiting
// (each Sleep is recorded). Off restores the real clock.
void TestClockManual(bool on);
void TestClockSet(DWORD ms);
void TestClockAdvance(DWORD ms);
const std::vector<DWORD>& TestSleeps();  // the arguments of every Sleep since the clock went manual
void TestSleepsClear();

// ---- Messages --------------------------------------------------------------------------
// Handles every queued message (TranslateMessage and DispatchMessage) without waiting;
// returns how many it handled. WM_QUIT stays queued for the caller to see.
int TestPumpMessages();
// Counts queued messages of one kind (0 for every kind) without removing them.
int TestQueuedCount(UINT msg);
// Drops every queued message, the quit request included.
void TestQueueClear();
// Destroys every window, unregisters every class and resets the cursor counter: a clean
// platform for the next test.
void TestPlatformReset();

// ---- Forced failures -------------------------------------------------------------------
// The next CreateWindowExA fails (returns null without creating) while set.
void TestFailWindowCreate(bool on);
// The nth CreateFontA from now returns null (1 = the next one); 0 turns it off.
void TestFailFontCreate(int nth);

// ---- Message boxes ---------------------------------------------------------------------
struct TestMessageBox {
    std::string text;
    std::string caption;
    UINT type;
    bool ownerAlive;  // whether an owner window existed
};
// While on, MessageBoxExA records its arguments and returns IDOK at once.
void TestMessageBoxCapture(bool on);
const std::vector<TestMessageBox>& TestMessageBoxes();
void TestMessageBoxesClear();

// ---- Backend ---------------------------------------------------------------------------
// Which backend the next start of the platform takes: "headless" or "sdl" (with SDL's dummy
// video driver in tests). Takes effect after TestPlatformReset.
void TestBackendSelect(const char* name);
const char* TestBackendName();  // the backend running now, or "" when none started

// ---- Registry --------------------------------------------------------------------------
// The store file follows $XDG_CONFIG_HOME (read at every open of a predefined root): a test
// points it at a scratch directory before its first registry call.
// Forgets the store read into memory and every open key: the next call reads the file
// again, as a new run of the program would.
void TestRegistryReset();
// While on, every write of the store stops after the temporary file is written and synced,
// before the rename, as if the program died there; the call that changed the store fails.
void TestRegistryFailBeforeRename(bool on);
std::string TestRegistryPath();  // the store file in use now ("" when no home is known)
