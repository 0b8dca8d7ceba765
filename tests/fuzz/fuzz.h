// The shape every fuzz target of tests/fuzz/ has. A target is one file, <reader>_fuzz.cpp,
// that defines both functions below. Built with clang's libFuzzer (ORVANE_LIBFUZZER=ON) the
// first is libFuzzer's entry point; otherwise driver.cpp runs it over the seeds, over
// deterministic mutations of each seed (truncations, byte flips, length fields pushed to
// their extremes) and over every file of the target's corpus folder, so that the sanitizer
// build runs each target as an ordinary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Well-formed inputs for the reader, written with the tests' own fixture writers.
std::vector<std::string> FuzzSeeds();

namespace fuzz {
// A scratch file path unique to this process, for readers that take a path; the file is
// rewritten by every call of WriteScratch.
const char* ScratchPath(const char* extension);
void WriteScratch(const char* path, const uint8_t* data, size_t size);
} // namespace fuzz
