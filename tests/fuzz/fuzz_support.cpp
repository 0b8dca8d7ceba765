// Helpers shared by every fuzz target, in both the libFuzzer and the corpus-driver builds.
#include "tests/fuzz/fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace fuzz {
namespace {
std::map<std::string, std::string>& Paths() {
    static std::map<std::string, std::string> paths;
    return paths;
}
void RemoveScratch() {
    for (const auto& entry : Paths()) unlink(entry.second.c_str());
}
} // namespace

const char* ScratchPath(const char* extension) {
    std::string& path = Paths()[extension];
    if (path.empty()) {
        // The lookup above has already inserted the entry, so the size is 1 only for the first
        // extension and the handler registers once. The map, built earlier, outlives that handler.
        if (Paths().size() == 1) atexit(RemoveScratch);
        const char* dir = getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/orvane-fuzz-" +
               std::to_string(getpid()) + "." + extension;
    }
    // Map nodes stay put, so this pointer survives later extensions.
    return path.c_str();
}

void WriteScratch(const char* path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file) return;
    // With size 0 the open alone leaves an empty file.
    if (size) fwrite(data, 1, size, file);
    fclose(file);
}

} // namespace fuzz
