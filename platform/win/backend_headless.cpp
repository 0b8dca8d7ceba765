// No window system: windows exist only as records, the wait sleeps on an eventfd that posts
// and the descriptor watcher write to, and message boxes go to standard error.
#include "platform/internal.h"

#include <cstdio>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

int gWakeFd = -1;

bool Start() {
    if (gWakeFd < 0) gWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return gWakeFd >= 0;
}

void Stop() {}
bool WindowCreate(WindowObject*) { return true; }
void WindowDestroy(WindowObject*) {}
void WindowShow(WindowObject*, bool) {}
void WindowPlace(WindowObject*) {}
void WindowRaise(WindowObject*) {}
void WindowTitle(WindowObject*) {}
void Pump() {}

void Wait() {
    pollfd p{gWakeFd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0) {
    }
    uint64_t v;
    ssize_t r = read(gWakeFd, &v, sizeof v);
    (void)r;
}

void Wake() {
    uint64_t one = 1;
    ssize_t r = write(gWakeFd, &one, sizeof one);
    (void)r;
}

void CursorPos(int, int) {}
void CursorShow(bool) {}

void MessageBox(const char* text, const char* caption, UINT) {
    fprintf(stderr, "[%s] %s\n", Big5ToUtf8(caption).c_str(), Big5ToUtf8(text).c_str());
}

void Present(WindowObject*, const uint32_t*, int, int, int) {}

// A headless machine reports a common desktop; tests set their own through the device layer.
void DesktopMode(int* width, int* height, int* bpp) {
    *width = 1024;
    *height = 768;
    *bpp = 32;
}

}  // namespace

const Backend kBackendHeadless = {"headless", Start,   Stop,      WindowCreate, WindowDestroy,
                                  WindowShow, WindowPlace, WindowTitle, Pump, Wait,
                                  Wake,       CursorPos, CursorShow, MessageBox, Present,
                                  DesktopMode, WindowRaise};
