// In the libFuzzer build: before fuzzing starts, the target's seeds (FuzzSeeds, written with
// the tests' fixture writers) go into the first corpus folder named on the command line when
// it holds no file yet, so that every run starts from well-formed inputs.
#include "tests/fuzz/fuzz.h"

#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace {

bool HoldsAFile(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') any = true;
    closedir(d);
    return any;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = (*argv)[i];
        if (arg.empty() || arg[0] == '-') continue; // an option of libFuzzer's
        mkdir(arg.c_str(), 0755);
        if (HoldsAFile(arg)) return 0;
        const std::vector<std::string> seeds = FuzzSeeds();
        for (size_t n = 0; n < seeds.size(); ++n)
            fuzz::WriteScratch((arg + "/seed-" + std::to_string(n)).c_str(),
                               reinterpret_cast<const uint8_t*>(seeds[n].data()), seeds[n].size());
        return 0;
    }
    return 0;
}
