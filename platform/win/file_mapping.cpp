// Read-only file mappings on mmap: a mapping object keeps its own descriptor and size, a view
// is a private read-only mmap of a range of it. Views are remembered by their start address
// so that UnmapViewOfFile knows their length.
#include "platform/internal.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the Win32 mapping calls on the handles that CreateFileA returns. Creation copies the
// descriptor behind a file handle, mapping a view checks the range and records its length in a
// table shared under one lock, and unmapping takes the length from there. Failures in these three
// steps go through FileErrorSet, where GetLastError finds them. A view does not refer back to its
// mapping object, so the two can be released in either order.
struct MappingObject {
    uint32_t magic;
    int fd;
    uint64_t size;
};
constexpr uint32_t kMappingMagic = 0x4D415050; // "MAPP"
constexpr uint64_t kViewAlignment = 65536;

// The first word tells a mapping from a file handle, which starts with a magic of its own. Null
// and INVALID_HANDLE_VALUE are turned down before the pointer is read.
MappingObject* AsMapping(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
    auto* m = static_cast<MappingObject*>(h);
    return m->magic == kMappingMagic ? m : nullptr;
}

std::mutex gViewsLock;
std::map<const void*, size_t>& Views() {
    static std::map<const void*, size_t> views;
    return views;
}

} // namespace

HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD maxSizeHigh,
                          DWORD maxSizeLow, const char* name) {
    (void)security;
    const int fd = FileHandleDescriptor(file);
    if (fd < 0) {
        FileErrorSet(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (protect != PAGE_READONLY || name) {
        FileErrorSet(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        FileErrorSet(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    uint64_t size = (uint64_t(maxSizeHigh) << 32) | maxSizeLow;
    // Zero asks for the whole file, so a size still zero after this line means the file is empty.
    if (size == 0) size = fileSize;
    // A read-only mapping cannot grow its file, and an empty one cannot be made at all.
    if (size == 0 || size > fileSize) {
        FileErrorSet(size == 0 ? DWORD{ERROR_FILE_INVALID} : DWORD{ERROR_ACCESS_DENIED});
        return nullptr;
    }
    // With its own descriptor the mapping stays usable after the caller closes the file handle.
    const int own = dup(fd);
    if (own < 0) {
        FileErrorSet(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return new MappingObject{kMappingMagic, own, size};
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes) {
    MappingObject* m = AsMapping(mapping);
    if (!m) {
        FileErrorSet(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const uint64_t offset = (uint64_t(offsetHigh) << 32) | offsetLow;
    // The offset is compared with the size first, because the unsigned subtraction would wrap
    // round for an offset past the end.
    if (access != FILE_MAP_READ || offset % kViewAlignment != 0 || offset >= m->size ||
        bytes > m->size - offset) {
        FileErrorSet(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Zero bytes means up to the end of the mapping: size 100000 at offset 65536 gives a view of
    // 34464 bytes.
    const size_t length = bytes ? bytes : static_cast<size_t>(m->size - offset);
    void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, m->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        FileErrorSet(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gViewsLock);
    Views()[view] = length;
    return view;
}

BOOL UnmapViewOfFile(const void* view) {
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(gViewsLock);
        auto it = Views().find(view);
        if (it == Views().end()) {
            FileErrorSet(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        length = it->second;
        // The entry goes before munmap: once the range is free, another thread may be given the
        // same address, and a later erase would drop that new view's length.
        Views().erase(it);
    }
    munmap(const_cast<void*>(view), length);
    return TRUE;
}

BOOL FileMappingClose(HANDLE h) {
    MappingObject* m = AsMapping(h);
    if (!m) return FALSE;
    close(m->fd);
    m->magic = 0;
    delete m;
    return TRUE;
}
