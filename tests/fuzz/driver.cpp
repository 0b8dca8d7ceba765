// Runs a fuzz target without libFuzzer: every seed, deterministic mutations of every seed,
// and every file of the corpus folders named on the command line. Exits 0 when the target
// returned for each input; a fault is the sanitizer's report and a non-zero exit.
#include "tests/fuzz/fuzz.h"

#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Truncations at every length for short inputs (and a spread of lengths for long ones),
// single-byte flips, and 32-bit words overwritten with the values that break size
// arithmetic most often.
size_t Mutate(const std::string& seed, uint32_t salt) {
    size_t runs = 0;
    const size_t n = seed.size();
    const size_t step = n > 256 ? n / 256 : 1;
    for (size_t len = 0; len < n; len += step, ++runs) Run(seed.substr(0, len));
    uint32_t state = 0x9E3779B9u ^ salt;
    const int flips = n ? 400 : 0;
    for (int i = 0; i < flips; ++i, ++runs) {
        std::string copy = seed;
        copy[Next(state) % n] ^= static_cast<char>(1u << (Next(state) % 8));
        Run(copy);
    }
    static const uint32_t kWords[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFu,
                                      0x10000u, 0x01000000u};
    for (size_t at = 0; at + 4 <= n && at < 1024; at += 4) {
        for (uint32_t word : kWords) {
            std::string copy = seed;
            for (int b = 0; b < 4; ++b) copy[at + b] = static_cast<char>(word >> (8 * b));
            Run(copy);
            ++runs;
        }
    }
    return runs;
}

bool ReadFile(const std::string& path, std::string* out) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    size_t got;
    out->clear();
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, got);
    fclose(file);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    size_t runs = 0;
    const std::vector<std::string> seeds = FuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        Run(seeds[i]);
        runs += 1 + Mutate(seeds[i], static_cast<uint32_t>(i));
    }
    for (int a = 1; a < argc; ++a) {
        DIR* dir = opendir(argv[a]);
        if (!dir) continue; // a target without a corpus folder runs its seeds only
        while (dirent* entry = readdir(dir)) {
            const std::string path = std::string(argv[a]) + "/" + entry->d_name;
            struct stat st {};
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            std::string input;
            if (ReadFile(path, &input)) {
                Run(input);
                ++runs;
            }
        }
        closedir(dir);
    }
    printf("%zu inputs, %zu seeds\n", runs, seeds.size());
    return 0;
}
