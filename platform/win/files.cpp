// Paths, files, the current directory, profile strings, memory blocks and small helpers.
#include "platform/internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries Win32 file, directory and profile calls over to POSIX, together with a few memory, COM
// and code page helpers. Calls that take a path first pass it through PathToHost, which turns
// backslashes round and finds existing names without regard to case. Open files travel as small
// heap objects with a magic word, which AsFile checks before a descriptor is used. Most failures
// leave a Win32 code in this per-thread variable, so one thread's error does not overwrite
// another's.
thread_local DWORD tLastError = ERROR_SUCCESS;

// Has to run straight after the failed call, before anything else can change errno. Codes without
// a case of their own are reported as ERROR_ACCESS_DENIED.
void SetErrorFromErrno() {
    switch (errno) {
    case ENOENT:
    case ENOTDIR: tLastError = ERROR_FILE_NOT_FOUND; break;
    case EACCES:
    case EPERM: tLastError = ERROR_ACCESS_DENIED; break;
    case EEXIST: tLastError = ERROR_ALREADY_EXISTS; break;
    default: tLastError = ERROR_ACCESS_DENIED; break;
    }
}

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The one entry of dir whose name equals name without regard to case, or "".
std::string FindNoCase(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

DWORD GetLastError() { return tLastError; }
void FileErrorSet(DWORD error) { tLastError = error; }

// Rebuilds the path one component at a time, looking each up in the directory resolved so far.
// With a directory "Data" on disk, "data\new.txt" becomes "Data/new.txt": the first part takes the
// spelling on disk, the second has no match and stays as given. Returns FALSE, without setting the
// last error, when the result and its NUL do not fit.
BOOL PathToHost(const char* path, char* out, size_t outSize) {
    if (!path || !out || outSize == 0) return FALSE;
    std::string in(path);
    for (char& c : in)
        if (c == '\\') c = '/';
    std::string result;
    size_t pos = 0;
    if (!in.empty() && in[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool resolving = true;
    // The bound includes size() so that an empty input still ends normally: its one component is
    // empty and is skipped. A trailing separator is dropped in the same way.
    while (pos <= in.size()) {
        size_t end = in.find('/', pos);
        if (end == std::string::npos) end = in.size();
        std::string comp = in.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty()) continue;  // repeated separators
        std::string dir = result;
        std::string candidate = result.empty() || result.back() == '/' ? result + comp : result + "/" + comp;
        // An exact match wins over one that differs in case, and saves reading the directory. "."
        // and ".." are passed through without a lookup.
        if (resolving && comp != "." && comp != ".." && !Exists(candidate)) {
            std::string match = FindNoCase(dir, comp);
            if (!match.empty()) {
                candidate = result.empty() || result.back() == '/' ? result + match : result + "/" + match;
            } else {
                resolving = false;  // the rest does not exist yet: keep it as given
            }
        }
        result = candidate;
    }
    if (result.empty()) result = ".";
    if (result.size() + 1 > outSize) return FALSE;
    memcpy(out, result.c_str(), result.size() + 1);
    return TRUE;
}

// Returns the length without the NUL on success, but the size needed with the NUL when the buffer
// is null or too small. For "/tmp" that is 4 or 5, so a caller can tell the cases apart by
// comparing the result with size.
DWORD GetCurrentDirectoryA(DWORD size, char* buf) {
    char tmp[4096];
    if (!getcwd(tmp, sizeof tmp)) {
        SetErrorFromErrno();
        return 0;
    }
    DWORD len = static_cast<DWORD>(strlen(tmp));
    if (!buf || size < len + 1) return len + 1;
    memcpy(buf, tmp, len + 1);
    return len;
}

BOOL SetCurrentDirectoryA(const char* path) {
    char host[4096];
    if (!PathToHost(path, host, sizeof host)) return FALSE;
    if (chdir(host) != 0) {
        SetErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

FILE* FileOpen(const char* path, const char* mode) {
    char host[4096];
    if (!PathToHost(path, host, sizeof host)) return nullptr;
    FILE* f = fopen(host, mode);
    if (!f) SetErrorFromErrno();
    return f;
}

// ---- Win32 file handles ----------------------------------------------------------------
namespace {
struct FileHandle {
    uint32_t magic;
    int fd;
};
constexpr uint32_t kFileMagic = 0x46494C45;

FileHandle* AsFile(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
    auto* f = static_cast<FileHandle*>(h);
    return f->magic == kFileMagic ? f : nullptr;
}
}  // namespace

// Sharing, security, flags and template are ignored. Failure is INVALID_HANDLE_VALUE, not null; on
// success the caller owns the handle and gives it back through CloseHandle.
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE tmpl) {
    (void)share, (void)security, (void)flags, (void)tmpl;
    char host[4096];
    if (!path || !PathToHost(path, host, sizeof host)) {
        tLastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    int oflags = 0;
    bool rd = access & GENERIC_READ, wr = access & GENERIC_WRITE;
    // A request for neither read nor write access opens the file read-only, which is enough for
    // GetFileSize.
    oflags = rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
    switch (creation) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case OPEN_EXISTING: break;
    default: tLastError = ERROR_ACCESS_DENIED; return INVALID_HANDLE_VALUE;
    }
    // O_CLOEXEC keeps the descriptor out of programs started by CreateProcessA.
    int fd = open(host, oflags | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetErrorFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // POSIX lets a directory be opened for reading, so it has to be refused here after the open.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        tLastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    return new FileHandle{kFileMagic, fd};
}

// Repeats short reads until the request is filled or the file ends. The end of the file is a
// success with a smaller count, so callers must look at *read; after an error it holds the bytes
// that did arrive.
BOOL ReadFile(HANDLE h, void* buf, DWORD toRead, DWORD* read, void* overlapped) {
    (void)overlapped;
    if (read) *read = 0;
    FileHandle* f = AsFile(h);
    if (!f) {
        tLastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    DWORD total = 0;
    while (total < toRead) {
        ssize_t n = ::read(f->fd, static_cast<char*>(buf) + total, toRead - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetErrorFromErrno();
            if (read) *read = total;
            return FALSE;
        }
        if (n == 0) break;
        total += static_cast<DWORD>(n);
    }
    if (read) *read = total;
    return TRUE;
}

BOOL WriteFile(HANDLE h, const void* buf, DWORD toWrite, DWORD* written, void* overlapped) {
    (void)overlapped;
    if (written) *written = 0;
    FileHandle* f = AsFile(h);
    if (!f) {
        tLastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    DWORD total = 0;
    while (total < toWrite) {
        ssize_t n = ::write(f->fd, static_cast<const char*>(buf) + total, toWrite - total);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure here, unlike in ReadFile, since a write that makes no progress
        // would keep the loop going for ever.
        if (n <= 0) {
            SetErrorFromErrno();
            if (written) *written = total;
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (written) *written = total;
    return TRUE;
}

// The result is the low half of the size: a file of 4294967301 bytes returns 5 and puts 1 in
// *high. On failure *high is left untouched.
DWORD GetFileSize(HANDLE h, DWORD* high) {
    FileHandle* f = AsFile(h);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) return INVALID_FILE_SIZE;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (high) *high = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE h, LONG dist, LONG* high, DWORD method) {
    FileHandle* f = AsFile(h);
    if (!f) return INVALID_FILE_SIZE;
    // With high given, dist is the unsigned low half, and the cast stops its sign from spreading
    // into the upper bits. Without it dist is signed, so -10 with FILE_END lands ten bytes before
    // the end.
    int64_t off = high ? (static_cast<int64_t>(*high) << 32) | static_cast<uint32_t>(dist) : dist;
    int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
    off_t r = lseek(f->fd, off, whence);
    if (r < 0) return INVALID_FILE_SIZE;
    if (high) *high = static_cast<LONG>(static_cast<uint64_t>(r) >> 32);
    return static_cast<DWORD>(r);
}

int FileHandleDescriptor(HANDLE h) {
    FileHandle* f = AsFile(h);
    return f ? f->fd : -1;
}

BOOL CloseHandle(HANDLE h) {
    FileHandle* f = AsFile(h);
    if (!f) {
        // The other kinds of handle are tried in turn, and the error is set after all of them have
        // refused.
        if (FileMappingClose(h)) return TRUE;
        if (ProcessHandleClose(h)) return TRUE;
        tLastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    close(f->fd);
    f->magic = 0;
    delete f;
    return TRUE;
}

BOOL DeleteFileA(const char* path) {
    char host[4096];
    if (!PathToHost(path, host, sizeof host)) return FALSE;
    if (unlink(host) != 0) {
        SetErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
    char a[4096], b[4096];
    if (!PathToHost(from, a, sizeof a) || !PathToHost(to, b, sizeof b)) return FALSE;
    // rename replaces an existing target without asking, so the flag has to be checked beforehand.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && Exists(b)) {
        tLastError = ERROR_ALREADY_EXISTS;
        return FALSE;
    }
    if (rename(a, b) != 0) {
        SetErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(const char* path, void* security) {
    (void)security;
    char host[4096];
    if (!PathToHost(path, host, sizeof host)) return FALSE;
    if (mkdir(host, 0755) != 0) {
        SetErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

// ---- Profile strings -------------------------------------------------------------------
namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Cuts the value to fit and always ends it with a NUL: "abcdef" with size 4 stores "abc" and
// returns 3. A null or zero-sized buffer gets nothing and returns 0.
DWORD CopyOut(const std::string& value, char* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    DWORD n = static_cast<DWORD>(value.size());
    if (n > size - 1) n = size - 1;
    memcpy(buf, value.data(), n);
    buf[n] = 0;
    return n;
}

}  // namespace

// Scans the file from the top on every call and stops at the first matching key; section and key
// names compare without regard to case. The trimmed default is used when an argument is missing,
// the file cannot be opened or the key is not found. A key with nothing after "=" is found, and
// yields an empty string rather than the default.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buf,
                               DWORD size, const char* file) {
    std::string fallback = Trim(def ? def : "");
    if (!section || !key || !file) return CopyOut(fallback, buf, size);
    FILE* f = FileOpen(file, "rb");
    if (!f) return CopyOut(fallback, buf, size);
    std::string wantSection = Trim(section), wantKey = Trim(key);
    bool inSection = false;
    char line[4096];
    std::string value;
    bool found = false;
    while (!found && fgets(line, sizeof line, f)) {
        std::string s = Trim(line);
        if (s.empty() || s[0] == ';') continue;
        if (s[0] == '[') {
            size_t close = s.find(']');
            // For "[Net]" the bracket is at 4, so three characters from position 1 are taken.
            // Without a closing bracket the rest of the line is the name.
            std::string name = Trim(s.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = strcasecmp(name.c_str(), wantSection.c_str()) == 0;
            continue;
        }
        if (!inSection) continue;
        size_t eq = s.find('=');
        if (eq == std::string::npos) continue;
        if (strcasecmp(Trim(s.substr(0, eq)).c_str(), wantKey.c_str()) != 0) continue;
        value = Trim(s.substr(eq + 1));
        // One matching pair of quotes is removed after trimming, so blanks inside them survive.
        // The length test keeps a lone quote from being taken as both ends.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        found = true;
    }
    fclose(f);
    return CopyOut(found ? value : fallback, buf, size);
}

// ---- Memory, COM, code page ------------------------------------------------------------
void* GlobalAlloc(UINT flags, size_t bytes) {
    // A request for zero bytes still gets one, because malloc(0) may return null and look like a
    // failure.
    void* p = (flags & GMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
    return p;
}

void* GlobalFree(void* block) {
    free(block);
    return nullptr;
}

namespace {
int gComCount = 0;
}
// The count covers the whole process, not one thread. The first call gives S_OK and nested ones
// S_FALSE; CoUninitialize stops at zero, so surplus calls do not upset a later start.
HRESULT CoInitialize(void*) { return gComCount++ == 0 ? S_OK : S_FALSE; }
void CoUninitialize() {
    if (gComCount > 0) --gComCount;
}

// Tests the lead byte range of code page 950 whatever the system locale is.
BOOL IsDBCSLeadByte(BYTE b) { return b >= 0x81 && b <= 0xFE; }
