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
// GetLocalTime returns this from now on; null goes back to the real local time.
void TestLocalTimeSet(const SYSTEMTIME* st);
// Called by every Sleep once it is recorded (manual clock) or before it waits; null: none.
void TestSleepHook(void (*hook)(DWORD ms));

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
unsigned TestRegistryWrites();   // store files put in place (renames) since the last reset
std::string TestRegistryPath();  // the store file in use now ("" when no home is known)

// ---- Sockets ---------------------------------------------------------------------------
// WSAStartup fails with this error from now on, starting nothing (0: it starts again).
void TestSocketFailStartup(int error);
// WSAStartup grants this version in place of 1.1 from now on (0: 1.1); the library starts.
void TestSocketGrantVersion(WORD version);
// gethostname (1) or gethostbyname (2) fails from now on; 0: neither.
void TestSocketFailHostLookup(int which);

// ---- Processes -------------------------------------------------------------------------
// While on, CreateProcessA starts nothing: it records the program and its arguments (the
// opener resolved) and succeeds with handles that CloseHandle takes. Off by default.
void TestProcessCapture(bool on);
const std::vector<std::vector<std::string>>& TestProcesses();
void TestProcessesClear();
int TestProcessHandlesOpen(); // process and thread handles not closed yet

// ---- Direct3D --------------------------------------------------------------------------
#include "platform/d3d.h"

#include <utility>

// The desktop mode the adapter reports from now on; width 0 goes back to the backend's.
void TestD3DDesktopMode(UINT width, UINT height, D3DFORMAT format);
// The capabilities every device reports from now on (the device type stays the one asked
// for); null goes back to the software device's own.
void TestD3DCaps(const D3DCAPS8* caps);
D3DCAPS8 TestD3DSoftwareCaps(D3DDEVTYPE type);  // what the software device reports
// CreateDevice with this device type and exactly these behaviour flags fails from now on.
void TestD3DFailCreateDevice(D3DDEVTYPE type, DWORD behaviourFlags);
void TestD3DFailCreate8(bool on);      // Direct3DCreate8 returns null while on
void TestD3DFailDisplayMode(bool on);  // GetAdapterDisplayMode fails while on
// Every CreateDevice since the last reset: its device type and behaviour flags, in order.
const std::vector<std::pair<D3DDEVTYPE, DWORD>>& TestD3DCreateTries();
void TestD3DReset();  // every Direct3D hook above back to normal
// The device's back buffer as X8R8G8B8 pixels, row after row; false without a device.
bool TestD3DBackBuffer(IDirect3DDevice8* device, std::vector<DWORD>* pixels, int* width,
                       int* height);
DWORD TestD3DBackBufferRaw(IDirect3DDevice8* device, int x, int y);  // the stored value
unsigned TestD3DPresentCount(IDirect3DDevice8* device);  // Present calls so far
int TestD3DLiveObjects();  // devices, textures and stand-alone surfaces alive now

// ---- D3DX meshes -----------------------------------------------------------------------
struct ID3DXMesh;
// While set, the mesh calls named by the bits fail (1 D3DXCreateMeshFVF, 2 LockVertexBuffer,
// 4 LockIndexBuffer, 8 CloneMeshFVF); 0 makes them work again.
enum : DWORD {
    TEST_MESH_CREATE = 1,
    TEST_MESH_LOCK_VB = 2,
    TEST_MESH_LOCK_IB = 4,
    TEST_MESH_CLONE = 8,
};
void TestD3DXMeshFail(DWORD calls);
int TestD3DXLiveMeshes();  // meshes alive now
// What a mesh was made with; any output may be null.
void TestD3DXMeshDescribe(ID3DXMesh* mesh, DWORD* faces, DWORD* vertices, DWORD* options,
                          DWORD* fvf);
