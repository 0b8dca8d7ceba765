// Starting another program without waiting for it, as the login dialog's web-page button
// does: posix_spawnp, never a shell, so nothing in a configured address can become a command.
// A child is reaped by a thread of its own once its handle is closed, so none is left behind.
#include "platform/internal.h"
#include "platform/testing.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace {

struct ProcessHandle {
    pid_t pid = 0; // 0 for the thread handle and for what a capture started
    bool thread = false;
};

std::mutex gMutex;
bool gCapture = false;
std::vector<std::vector<std::string>> gCaptured;
std::unordered_set<ProcessHandle*> gHandles; // the handles not closed yet

// Windows' rule for a command line, without its backslash escapes: blanks separate words,
// double quotes group a part that holds blanks and are not kept.
std::vector<std::string> CommandLineSplit(const char* line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (const char* c = line; c && *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((*c == ' ' || *c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += *c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

std::string BaseNameLower(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The system's file explorer opens files and addresses: on this desktop, its opener.
std::string ProgramResolve(const std::string& program) {
    std::string name = BaseNameLower(program);
    if (name == "explorer.exe" || name == "explorer") {
        const char* opener = getenv("ORVANE_OPENER");
        return opener && *opener ? opener : "xdg-open";
    }
    return program;
}

HANDLE HandleNew(pid_t pid, bool thread) {
    auto* p = new ProcessHandle;
    p->pid = pid;
    p->thread = thread;
    std::lock_guard<std::mutex> lock(gMutex);
    gHandles.insert(p);
    return p;
}

} // namespace

BOOL CreateProcessA(const char* app, char* cmdLine, void*, void*, BOOL, DWORD, void*,
                    const char* dir, STARTUPINFOA*, PROCESS_INFORMATION* info) {
    std::vector<std::string> words = CommandLineSplit(cmdLine);
    std::string program = app && *app ? app : words.empty() ? "" : words[0];
    if (program.empty()) {
        FileErrorSet(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    program = ProgramResolve(program);
    std::vector<std::string> args = words;
    if (args.empty()) args.push_back(program);
    args[0] = program;

    pid_t pid = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gCapture) gCaptured.push_back(args);
    }
    if (!gCapture) {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A working folder of its own is not offered by posix_spawn everywhere; the opener
        // needs none.
        (void)dir;
        int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            FileErrorSet(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (info) {
        info->hProcess = HandleNew(pid, false);
        info->hThread = HandleNew(0, true);
        info->dwProcessId = static_cast<DWORD>(pid);
        info->dwThreadId = static_cast<DWORD>(pid);
    } else if (pid > 0) {
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    return TRUE;
}

BOOL ProcessHandleClose(HANDLE h) {
    auto* p = static_cast<ProcessHandle*>(h);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gHandles.erase(p) == 0) return FALSE; // not a handle of ours (the set is the test)
    }
    pid_t pid = p->pid;
    delete p;
    // The program goes on by itself; its exit status is collected so that it leaves no
    // zombie behind.
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return TRUE;
}

void TestProcessCapture(bool on) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCapture = on;
}

const std::vector<std::vector<std::string>>& TestProcesses() {
    return gCaptured;
}

void TestProcessesClear() {
    std::lock_guard<std::mutex> lock(gMutex);
    gCaptured.clear();
}

int TestProcessHandlesOpen() {
    std::lock_guard<std::mutex> lock(gMutex);
    return static_cast<int>(gHandles.size());
}
