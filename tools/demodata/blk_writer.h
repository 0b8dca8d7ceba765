// The cell grid file ("Map\<file>.blk"): the one writer that the tests and the demo data both
// use. Two little-endian u32 sizes, width then height, then the cells as given, row 0 first;
// it writes the sizes and bytes it is handed, so a test can write a grid whose sizes lie.
#pragma once

#include <cstdint>
#include <string>

namespace blkwriter {

std::string BlkBytes(uint32_t width, uint32_t height, const std::string& cells);

} // namespace blkwriter
