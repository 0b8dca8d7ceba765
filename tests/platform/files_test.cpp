/*
 * Exercises Windows-style file calls against a real scratch directory: path translation, creating,
 * reading and moving files, the current directory, and INI look-ups. Fixture files are mostly
 * written under forward-slash names and then reached through backslash paths, often in another
 * letter case, so the checks depend on names being matched without case. Tests share no state,
 * since each one builds its own ScratchDir.
 */
#include "platform/win.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Each case pairs a Windows path with the host path expected for it. Parts that exist come back in
// the spelling found on disk, whatever the case asked for, and doubled separators collapse into
// one.
TEST(PathToHost, MapsBackslashesAndResolvesLetterCase) {
    ScratchDir dir;
    dir.Write("Data/Message.txt", "x");
    dir.Write("Map/Textures/Grass.TGA", "y");
    struct Case {
        std::string in, out;
    } cases[] = {
        {dir.path() + "\\Data\\Message.txt", dir.path() + "/Data/Message.txt"},
        {dir.path() + "\\DATA\\message.TXT", dir.path() + "/Data/Message.txt"},
        {dir.path() + "\\map\\textures\\grass.tga", dir.path() + "/Map/Textures/Grass.TGA"},
        // A missing file keeps its name as given below the deepest directory that exists.
        {dir.path() + "\\data\\New.Log", dir.path() + "/Data/New.Log"},
        {dir.path() + "\\Nowhere\\Sub\\f.txt", dir.path() + "/Nowhere/Sub/f.txt"},
        {dir.path() + "\\\\Data\\\\Message.txt", dir.path() + "/Data/Message.txt"},
    };
    for (const Case& c : cases) {
        char out[1024];
        ASSERT_TRUE(PathToHost(c.in.c_str(), out, sizeof out)) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    // The result ends in "/Data/Message.txt", 17 characters before the directory is even counted,
    // so 8 bytes cannot hold it and the call must report failure instead of a cut path.
    char small[8];
    EXPECT_FALSE(PathToHost(cases[0].in.c_str(), small, sizeof small));
}

TEST(Files, CreateReadWriteMoveThroughWindowsPaths) {
    ScratchDir dir;
    std::string file = dir.path() + "\\Sub\\a.bin";
    // The directory has to come first: CREATE_ALWAYS makes a missing file but not its missing
    // parent.
    ASSERT_TRUE(CreateDirectoryA((dir.path() + "\\Sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((dir.path() + "\\sub").c_str(), nullptr));  // exists, other case
    HANDLE f = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(f, "hello", 5, &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(GetFileSize(f, nullptr), 5u);
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));

    // Finds the file just written through upper-case names. The writing handle was opened with
    // share mode 0, so it had to be closed before this open.
    f = CreateFileA((dir.path() + "\\SUB\\A.BIN").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // ReadFile adds no terminator; the zeroed buffer supplies the one EXPECT_STREQ needs. Asking
    // for 16 bytes of a 5-byte file still succeeds and reports 5.
    char buf[16] = {};
    EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "hello");
    CloseHandle(f);

    EXPECT_EQ(CreateFileA((dir.path() + "\\missing").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    dir.Write("b.bin", "old");
    // Without the replace flag an existing target makes the move fail and leaves the source in
    // place, which the next call relies on.
    EXPECT_FALSE(MoveFileExA(file.c_str(), (dir.path() + "\\b.bin").c_str(), 0));
    EXPECT_TRUE(MoveFileExA(file.c_str(), (dir.path() + "\\b.bin").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(dir.Read("b.bin"), "hello");
    EXPECT_FALSE(dir.Exists("Sub/a.bin"));
}

TEST(Files, CurrentDirectory) {
    ScratchDir dir;
    dir.Enter();
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    EXPECT_EQ(std::string(buf), dir.path());
    EXPECT_EQ(n, dir.path().size());
    // Room for one character and a terminator only. On success the returned length leaves the
    // terminator out; when the buffer is too small it counts it, hence the + 1.
    char tiny[2];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), dir.path().size() + 1);  // the size needed
}

// The fixture mixes CRLF and LF line endings, a comment line, blanks around "=", a quoted value
// and section names in differing case, so one file serves every row of the table.
TEST(ProfileString, ReadsKeysAsTheLoginListNeedsThem) {
    ScratchDir dir;
    dir.Write("IPData.ini",
              "; login servers\r\n"
              "[LoginServer1]\r\n"
              "ServerIP = 127.0.0.1 \r\n"
              "ServerPort=29001\r\n"
              "[loginserver2]\r\n"
              "serverip=\"10.0.0.2\"\r\n"
              "Empty=\r\n"
              "[LoginServer3]\n"
              "ServerIP=0123456789012345678901234567890123456789\n");
    std::string file = dir.path() + "\\ipdata.INI";
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        // Passed as the buffer size, so it may be smaller than the real 64-byte buffer but must
        // not exceed it.
        DWORD size;
        const char* want;
    } cases[] = {
        {"LoginServer1", "ServerIP", nullptr, 64, "127.0.0.1"},  // blanks around the value cut
        {"LoginServer1", "ServerPort", nullptr, 64, "29001"},
        {"LoginServer2", "ServerIP", nullptr, 64, "10.0.0.2"},   // names without case, quotes cut
        {"LoginServer2", "Empty", "dflt", 64, ""},               // present but empty: not the default
        {"LoginServer2", "ServerPort", nullptr, 64, ""},         // missing key, no default
        {"LoginServer9", "ServerIP", "none", 64, "none"},        // missing section: the default
        {"LoginServer3", "ServerIP", nullptr, 11, "0123456789"}, // cut to the buffer, terminated
    };
    for (const Case& c : cases) {
        char buf[64];
        // Refilled for each case so that a missing terminator or text left from the previous case
        // cannot pass as a result.
        memset(buf, 'X', sizeof buf);
        // The count returned excludes the terminator, also when the value is cut: with size 11 the
        // 40-digit value gives 10 digits and returns 10.
        DWORD n = GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, file.c_str());
        EXPECT_STREQ(buf, c.want) << c.section << "/" << c.key;
        EXPECT_EQ(n, strlen(c.want)) << c.section << "/" << c.key;
    }
    char buf[8];
    // A file that does not exist behaves like a missing key: the default is copied and its length
    // returned.
    EXPECT_EQ(GetPrivateProfileStringA("A", "B", "def", buf, sizeof buf, (dir.path() + "/none.ini").c_str()), 3u);
    EXPECT_STREQ(buf, "def");
}
