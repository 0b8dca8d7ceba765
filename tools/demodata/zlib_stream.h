// The zlib streams (RFC 1950) that the TXB files and the packed data tables hold.
#pragma once

#include <string>

// The bytes packed at the best compression; "" when zlib fails.
std::string ZlibCompress(const std::string& bytes);
