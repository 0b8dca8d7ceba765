/*
 * Packs a byte string into one zlib stream in memory, through a buffer sized for the worst case.
 */
#include "tools/demodata/zlib_stream.h"

#include <zlib.h>

std::string ZlibCompress(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  9) != Z_OK)
        return {};
    // compress2 has set size to the length really written.
    out.resize(size);
    return out;
}
