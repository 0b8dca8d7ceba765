// Reading an image file whole into a block.
#include "engine/image.h"

long ImageFileRead(const char* path, BYTE* buffer, size_t maxBytes) {
    if (!path || !buffer) return -1;
    FILE* f = FileOpen(path, "rb");
    if (!f) return -1;
    size_t got = fread(buffer, 1, maxBytes, f);
    fclose(f);
    return static_cast<long>(got);
}

BYTE* ImageFileLoad(const char* path, size_t maxBytes, size_t* size) {
    *size = 0;
    if (!path) return nullptr;
    FILE* f = FileOpen(path, "rb");
    if (!f) return nullptr;
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
    if (length < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    size_t want = static_cast<size_t>(length) < maxBytes ? static_cast<size_t>(length) : maxBytes;
    // One byte more than the file keeps an empty file's block from being a zero-size one.
    BYTE* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, want + 1));
    if (!block) {
        fclose(f);
        return nullptr;
    }
    *size = fread(block, 1, want, f);
    fclose(f);
    return block;
}
