// The cell grid file writer.
#include "tools/demodata/blk_writer.h"

namespace blkwriter {

std::string BlkBytes(uint32_t width, uint32_t height, const std::string& cells) {
    std::string out;
    for (uint32_t v : {width, height})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out + cells;
}

} // namespace blkwriter
