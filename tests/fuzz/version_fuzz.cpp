// The version file on any bytes: the three client version bytes as start-up reads them.
#include "tests/fuzz/fuzz.h"

#include "shell/errorlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::ScratchPath("ver");
    fuzz::WriteScratch(path, data, size);
    if (PatchVersionRead(path) != 1) __builtin_trap(); // an existing file is always read
    for (size_t i = 0; i < 3; ++i)
        if (aClientVersion[i] != (i < size ? data[i] : 0)) __builtin_trap();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {std::string("\x01\x02\x03\x00", 4), std::string("\x01", 1), ""};
}
