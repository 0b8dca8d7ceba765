// The event loop's watch on file descriptors (sockets) and on SIGINT/SIGTERM. A watcher
// thread sleeps in poll() and wakes the window thread, which then runs the handlers itself:
// everything the client sees still happens on the window thread.
#include "platform/internal.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
    int fd;
    short events;
    LoopFdHandler handler;
    void* ctx;
};

// The watcher thread runs until the process ends, so what it reads must outlive the static
// destructors that run at exit: the watch list is made once and never destroyed.
std::mutex& gMutex = *new std::mutex;
std::vector<Entry>& gEntries = *new std::vector<Entry>;
bool gArmed = true;
int gCtrl[2] = {-1, -1};    // wakes the watcher when the watch set changes
int gSignal[2] = {-1, -1};  // written by the signal handler
std::atomic<bool> gSignalPending{false};
std::once_flag gStartOnce;

void WatcherNotify() {
    char c = 1;
    ssize_t r = write(gCtrl[1], &c, 1);
    (void)r;
}

void Drain(int fd) {
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

void WatcherRun() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({gCtrl[0], POLLIN, 0});
        fds.push_back({gSignal[0], POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(gMutex);
            if (gArmed)
                for (const Entry& e : gEntries)
                    if (e.events) fds.push_back({e.fd, e.events, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) Drain(gCtrl[0]);
        if (fds[1].revents) {
            Drain(gSignal[0]);
            gSignalPending = true;
            LoopWake();
        }
        bool ready = false;
        for (size_t i = 2; i < fds.size(); ++i) ready |= fds[i].revents != 0;
        if (ready) {
            {
                std::lock_guard<std::mutex> lock(gMutex);
                gArmed = false;  // until the window thread has run the handlers
            }
            LoopWake();
        }
    }
}

void Start() {
    std::call_once(gStartOnce, [] {
        if (pipe2(gCtrl, O_NONBLOCK | O_CLOEXEC) != 0 || pipe2(gSignal, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        std::thread(WatcherRun).detach();
    });
}

void OnSignal(int) {
    int saved = errno;
    char c = 1;
    ssize_t r = write(gSignal[1], &c, 1);
    (void)r;
    errno = saved;
}

}  // namespace

void LoopWake() {
    if (const Backend* b = BackendStarted()) b->wake();
}

void LoopFdAdd(int fd, short events, LoopFdHandler handler, void* ctx) {
    Start();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (Entry& e : gEntries) {
            if (e.fd == fd) {
                e = Entry{fd, events, handler, ctx};
                WatcherNotify();
                return;
            }
        }
        gEntries.push_back(Entry{fd, events, handler, ctx});
    }
    WatcherNotify();
}

void LoopFdEvents(int fd, short events) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (Entry& e : gEntries)
            if (e.fd == fd) e.events = events;
    }
    WatcherNotify();
}

void LoopFdRemove(int fd) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (size_t i = 0; i < gEntries.size(); ++i) {
            if (gEntries[i].fd == fd) {
                gEntries.erase(gEntries.begin() + i);
                break;
            }
        }
    }
    WatcherNotify();
}

void LoopDispatchFds() {
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (const Entry& e : gEntries)
            if (e.events) entries.push_back(e);
    }
    if (!entries.empty()) {
        std::vector<pollfd> fds;
        for (const Entry& e : entries) fds.push_back({e.fd, e.events, 0});
        if (poll(fds.data(), fds.size(), 0) > 0) {
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                // A handler may have removed or changed a later entry: look it up again.
                Entry current{};
                bool live = false;
                {
                    std::lock_guard<std::mutex> lock(gMutex);
                    for (const Entry& e : gEntries)
                        if (e.fd == entries[i].fd && e.handler == entries[i].handler && e.ctx == entries[i].ctx)
                            current = e, live = true;
                }
                if (live && current.events) current.handler(current.fd, fds[i].revents, current.ctx);
            }
        }
    }
    bool rearm;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        rearm = !gArmed;
        gArmed = true;
    }
    if (rearm) WatcherNotify();
}

bool LoopFdsArmedReady() {
    std::lock_guard<std::mutex> lock(gMutex);
    return !gArmed;
}

void LoopReset() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gEntries.clear();
        gArmed = true;
    }
    if (gCtrl[1] >= 0) WatcherNotify();
}

void SignalsInstall() {
    Start();
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool SignalsTakePending() { return gSignalPending.exchange(false); }
