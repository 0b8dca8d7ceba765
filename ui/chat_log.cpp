// "/savechat": the ring, oldest line first, into "<program folder>\ChatLog\Chat<yyyymmdd>_<N>.txt"
// with the first free N of the day. The file is a Windows text file like the client's other
// files: every line ends in CR LF, the header (message line 95) is followed by an empty line,
// and each ring line is one line of the file.
#include "ui/chat.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kClientKind = 5;
constexpr int kLogNumberMax = 99999; // past this many logs a day the save gives up
constexpr size_t kLogPathBytes = MAX_PATH + 64;

// Writes text with every line break as CR LF: a lone LF gets its CR, a CR LF stays as it is.
bool TextPut(FILE* f, const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r') && fputc('\r', f) == EOF) return false;
        if (fputc(*p, f) == EOF) return false;
    }
    return true;
}

bool LineEndPut(FILE* f) {
    return fwrite("\r\n", 1, 2, f) == 2;
}

bool LogWrite(FILE* f, const SYSTEMTIME& now) {
    char header[1024];
    MessageFormat(header, sizeof header, 95, "dddddd", int{now.wYear}, int{now.wMonth},
                  int{now.wDay}, int{now.wHour}, int{now.wMinute}, int{now.wSecond});
    if (!TextPut(f, header) || !LineEndPut(f) || !LineEndPut(f)) return false;
    for (int line = iChatOldest; line != iChatWrite; line = (line + 1) % kChatLines)
        if (!TextPut(f, aChatLine[line].m_szText) || !LineEndPut(f)) return false;
    return true;
}

void Report(int line, const char* path) {
    char out[kLogPathBytes + 256];
    MessageFormat(out, sizeof out, line, "s", path);
    ChatLineAdd(out, kClientKind);
}

// The first N of the day whose file does not exist yet; false when no name is left.
bool FreeLogName(const SYSTEMTIME& now, char* path, size_t size) {
    for (int n = 1; n <= kLogNumberMax; ++n) {
        const int len = snprintf(path, size, "%s\\ChatLog\\Chat%4d%02d%02d_%d.txt", szCurrentDir,
                                 int{now.wYear}, int{now.wMonth}, int{now.wDay}, n);
        if (len < 0 || static_cast<size_t>(len) >= size) return false;
        FILE* probe = FileOpen(path, "rb");
        if (!probe) return true;
        fclose(probe);
    }
    return false;
}

} // namespace

void ChatLogSave() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char folder[kLogPathBytes];
    snprintf(folder, sizeof folder, "%s\\ChatLog", szCurrentDir);
    CreateDirectoryA(folder, nullptr); // one that exists already is fine
    if (iChatOldest == iChatWrite) return;

    char path[kLogPathBytes];
    if (!FreeLogName(now, path, sizeof path)) {
        Report(97, path);
        return;
    }
    FILE* f = FileOpen(path, "wb");
    if (!f) {
        Report(97, path);
        return;
    }
    const bool written = LogWrite(f, now);
    if (fclose(f) != 0 || !written) {
        // A log cut short is no log: it goes, and the player is told.
        DeleteFileA(path);
        Report(97, path);
        return;
    }
    Report(96, path);
}
