// The error log "Error.Log": created anew at every start, one time-stamped line per entry.
// Each entry opens, writes, flushes and closes the file, so it is on disk even if the
// program dies right after.
#include "shell/errorlog.h"
#include "shell/message.h"

#include <cstring>
#include <ctime>

char szErrorLogPath[512];

namespace {

constexpr size_t kLogLineMax = 255;

// A formatted line longer than the log's line is cut to it, never inside a double-byte
// character. The line is formatted into kLogLineMax + 2 bytes, so a length above
// kLogLineMax means it was cut.
size_t LogLineCut(const char* line, size_t len) {
    if (len <= kLogLineMax) return len;
    size_t i = 0;
    while (i < kLogLineMax) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(line[i])) && i + 1 < len ? 2 : 1;
        if (i + step > kLogLineMax) break;
        i += step;
    }
    return i;
}

void LogLinePut(FILE* f, const char* line, int len) {
    size_t n = LogLineCut(line, len > 0 ? static_cast<size_t>(len) : 0);
    fwrite(line, 1, n, f);
    fwrite("\r\n", 1, 2, f); // the log is a Windows text file
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (const std::tm* t = std::localtime(&now)) tm = *t;
    return tm;
}

} // namespace

void ErrorLogOpen(const char* path) {
    memset(szErrorLogPath, 0, sizeof szErrorLogPath);
    if (!path || strlen(path) >= sizeof szErrorLogPath) return; // a cut path names another file
    memcpy(szErrorLogPath, path, strlen(path));
    FILE* f = FileOpen(szErrorLogPath, "wb");
    if (!f) return;
    std::tm tm = LocalNow();
    char line[kLogLineMax + 2];
    int len = MessageFormat(line, sizeof line, 24, "ddd", tm.tm_hour, tm.tm_min, tm.tm_sec);
    LogLinePut(f, line, len);
    fclose(f);
}

void ErrorLogWrite(const char* text) {
    if (!szErrorLogPath[0]) return;
    FILE* f = FileOpen(szErrorLogPath, "ab");
    if (!f) return;
    std::tm tm = LocalNow();
    char line[kLogLineMax + 2];
    int len = MessageFormat(line, sizeof line, 25, "ddds", tm.tm_hour, tm.tm_min, tm.tm_sec,
                            text ? text : "");
    LogLinePut(f, line, len);
    fflush(f);
    fclose(f);
}
