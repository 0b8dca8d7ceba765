// The patcher hand-over and the version file "Patch.ver".
//
// The patcher cannot replace its own program while it runs, so it leaves the new copy in
// "Patch\Patch.new"; once its window has closed the client moves the copy into place.
#include "shell/errorlog.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstring>

BYTE aClientVersion[3];

namespace {

constexpr int kPatchWaitsMax = 16; // 17 looks, a second apart

// A path on the game directory; false when it does not fit (it would name another file).
bool GamePath(char* out, size_t size, const char* relative) {
    int n = snprintf(out, size, "%s\\%s", szCurrentDir, relative);
    return n > 0 && static_cast<size_t>(n) < size;
}

} // namespace

DWORD PatchHandOver() {
    const char* title = MessageLine(108);
    // An empty title would match any untitled window: without a title there is no patcher
    // window to wait for.
    for (int count = 0; title[0] && FindWindowA(nullptr, title); ++count) {
        if (count >= kPatchWaitsMax) return 0;
        Sleep(1000);
    }
    char from[MAX_PATH + 32], to[MAX_PATH + 32];
    if (GamePath(from, sizeof from, "Patch\\Patch.new") && GamePath(to, sizeof to, "Patch.exe") &&
        MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING))
        ErrorLogWrite(MessageLine(113));
    return 1;
}

DWORD PatchVersionRead(const char* path) {
    FILE* f = path ? FileOpen(path, "rb") : nullptr;
    if (!f) return 0;
    BYTE bytes[4] = {0, 0, 0, 0}; // byte 3 is read and not used
    size_t n = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    (void)n; // bytes the file does not hold stay 0
    memcpy(aClientVersion, bytes, sizeof aClientVersion);
    return 1;
}
