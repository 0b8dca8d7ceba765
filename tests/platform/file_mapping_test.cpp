// Read-only file mappings: the whole file or a range of it, the views outliving their
// handles, and the refusals (empty file, a size or range past the file, a bad handle).
#include "platform/win.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Fails with INVALID_HANDLE_VALUE rather than null, so callers must compare against that value
// before using the result.
HANDLE OpenRead(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
} // namespace

TEST(FileMapping, ViewsReadTheFileAndOutliveTheirHandles) {
    ScratchDir dir;
    // 200000 bytes is three 65536-byte blocks plus 3392, so the whole-file view ends inside a
    // block.
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    dir.Write("Data/Big.bin", bytes);
    HANDLE f = OpenRead(dir.path() + "\\data\\big.BIN");
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    HANDLE map = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(map, nullptr);
    // A length of zero maps from the offset to the end of the mapping. The second view's offset is
    // 65536 because view offsets must be multiples of the 64 KB allocation granularity.
    const void* whole = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
    const void* part = MapViewOfFile(map, FILE_MAP_READ, 0, 65536, 100);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(part, nullptr);
    // Both handles go before the first read, so the comparisons below pass only if the views keep
    // the mapping alive by themselves.
    EXPECT_TRUE(CloseHandle(map));
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(memcmp(whole, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(memcmp(part, bytes.data() + 65536, 100), 0);
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_TRUE(UnmapViewOfFile(part));
    EXPECT_FALSE(UnmapViewOfFile(whole)) << "already unmapped";
}

TEST(FileMapping, RefusalsLeaveNothingOpen) {
    ScratchDir dir;
    dir.Write("empty.bin", "");
    dir.Write("small.bin", std::string(100, 'x'));
    HANDLE empty = OpenRead(dir.path() + "\\empty.bin");
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    // Size zero means "as large as the file", which leaves nothing to map here. The error code is
    // read before CloseHandle, which could replace it.
    EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
    CloseHandle(empty);

    HANDLE f = OpenRead(dir.path() + "\\small.bin");
    EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 101, nullptr), nullptr)
        << "a read-only mapping cannot grow its file";
    EXPECT_EQ(CreateFileMappingA(f, nullptr, 0x04, 0, 0, nullptr), nullptr) << "not read-only";
    EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    // Windows reads this handle as a request for memory backed by the paging file, which needs an
    // explicit size, so zero is refused.
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 0, nullptr),
              nullptr);
    // The mapping covers half of the 100-byte file, so the 51-byte view below fits the file and
    // breaks only the mapping's own limit.
    HANDLE map = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 50, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 51), nullptr) << "past the mapping";
    // Offset 10 lies inside the 50 bytes, leaving alignment as the only reason to refuse.
    EXPECT_EQ(MapViewOfFile(map, FILE_MAP_READ, 0, 10, 0), nullptr) << "not on a boundary";
    EXPECT_EQ(MapViewOfFile(f, FILE_MAP_READ, 0, 0, 0), nullptr) << "a file is not a mapping";
    const void* v = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 50);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(static_cast<const char*>(v)[49], 'x');
    EXPECT_TRUE(UnmapViewOfFile(v));
    EXPECT_TRUE(CloseHandle(map));
    EXPECT_TRUE(CloseHandle(f));
}
