// The file-backed registry: keys and values, the size rules, deleting, handles, the store
// file surviving a new run, and a damaged or missing store.
#include "platform/registry.h"
#include "platform/testing.h"
#include "tests/support/registry_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// googletest builds a new fixture object for each test, so each starts with its own
// RegistryScratch. Changes stay in memory while a key is open, so a helper that opens a handle for
// its own use also closes it. One left open would hold back later writes that a test expects to
// find in the store file.
class RegistryTest : public ::testing::Test {
  protected:
    RegistryScratch reg;

    // The handle belongs to the caller, who must close it before looking for changes in the store
    // file. The check is an EXPECT because an ASSERT can't be used in a function that returns a
    // value. On failure k stays null unless the call set it.
    HKEY Create(const char* path, DWORD* disposition = nullptr) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &k, disposition),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        return k;
    }
    // Hands the status back unchecked, so that tests can look at refusals too. With the default
    // rights the handle can read values but not set them.
    LSTATUS Open(const char* path, HKEY* k, REGSAM sam = KEY_READ) {
        return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, sam, k);
    }
    bool Exists(const char* path) {
        HKEY k;
        // A failure of whatever kind counts as absent, a malformed path included. Tests that care
        // about the reason call Open and compare the status.
        if (Open(path, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
    // Creates the missing keys on the way to the path. When no other key is open, the close at the
    // end is what writes the file, so a test can call ReadStore or NewRun straight afterwards.
    void SetDword(const char* path, const char* name, DWORD v) {
        HKEY k = Create(path);
        ASSERT_EQ(RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        RegCloseKey(k);
    }
    // The stored bytes of a value, or "<missing>".
    std::string Bytes(const char* path, const char* name, DWORD* type = nullptr) {
        // A missing key and a missing value give the same marker, while a value of size 0 gives an
        // empty string, so the two cases stay apart.
        HKEY k;
        if (Open(path, &k) != ERROR_SUCCESS) return "<missing>";
        DWORD size = 0;
        std::string out = "<missing>";
        // Two queries: with a null buffer the first only reports the size, and the second fills a
        // string of exactly that size. A 4-byte DWORD therefore comes back as four characters,
        // zero bytes included.
        if (RegQueryValueExA(k, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
            out.assign(size, '\0');
            RegQueryValueExA(k, name, nullptr, type, reinterpret_cast<BYTE*>(out.data()), &size);
        }
        RegCloseKey(k);
        return out;
    }
};

// The DWORD 7 as it lies in memory, low byte first. The length is given because a string built
// from the literal alone would stop at the first zero byte and hold one character.
const std::string kDword7("\x07\x00\x00\x00", 4);
// Kept as an array so that sizeof counts past the zero byte in the middle. The user of it
// subtracts 1 to leave out the terminator that the compiler adds.
const char kWithNul[] = "orvane-registry 1\nkey \"Software\\A\"\n\0end\n";

TEST_F(RegistryTest, CreatesSeveralLevelsAtOnceAndOpensThemWithoutRegardToCase) {
    EXPECT_TRUE(Exists("Software")); // every user's registry has it, even an empty store
    EXPECT_FALSE(Exists("Software\\Brox"));
    DWORD disposition = 0;
    // One call makes four levels below Software. The disposition speaks of the last one, Hero.
    HKEY k = Create("Software\\Brox\\Orvane\\Server 1\\Hero", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(k);
    for (const char* p :
         {"Software\\Brox", "Software\\Brox\\Orvane", "SOFTWARE\\brox\\ORVANE\\server 1\\hERO"})
        EXPECT_TRUE(Exists(p)) << p;
    // Matches the existing key although the case differs, and does not rename it: the store is
    // searched below for the spelling of the first creation.
    RegCloseKey(Create("software\\BROX", &disposition));
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    // Below an open handle too.
    HKEY parent;
    // Making a sub-key through a handle needs write access on that handle. A KEY_READ handle is
    // refused, as AccessRightsOfAHandleAreKept shows.
    ASSERT_EQ(Open("Software", &parent, KEY_WRITE), static_cast<LSTATUS>(ERROR_SUCCESS));
    HKEY sub;
    ASSERT_EQ(RegCreateKeyExA(parent, "Brox\\Other\\Deep", 0, nullptr, 0, KEY_WRITE, nullptr, &sub,
                              nullptr),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    RegCloseKey(sub);
    RegCloseKey(parent);
    EXPECT_TRUE(Exists("Software\\Brox\\Other\\Deep"));

    // The names keep the case they were created with.
    reg.NewRun();
    // A space inside a name is stored as %20, which turns "Server 1" into Server%201. Both quotes
    // are part of the search, so the stored path must start at Software and end at Hero.
    EXPECT_NE(reg.ReadStore().find("\"Software\\Brox\\Orvane\\Server%201\\Hero\""),
              std::string::npos);
}

TEST_F(RegistryTest, BadPathsAndHandlesAreRefused) {
    // A made-up value that is not null, so the check after the loop can tell a handle left alone
    // from one that was set to null.
    HKEY k = reinterpret_cast<HKEY>(0x1234);
    // In turn: a leading backslash, an empty component in the middle, a trailing backslash, and a
    // path that ends in 0xB3, the first byte of a two-byte character whose second byte is missing.
    for (const char* p : {"\\Software", "Software\\\\Brox", "Software\\", "Software\\\xB3"})
        EXPECT_EQ(Open(p, &k), static_cast<LSTATUS>(ERROR_INVALID_PARAMETER)) << p;
    EXPECT_EQ(k, reinterpret_cast<HKEY>(0x1234)); // untouched on failure
    // A component of 256 characters is one more than the 255 Windows allows in a key name. It is
    // refused as a bad parameter, not reported as a key that was not found.
    std::string longName = "Software\\" + std::string(256, 'a');
    EXPECT_EQ(Open(longName.c_str(), &k), static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));

    HKEY a = Create("Software\\A");
    EXPECT_EQ(RegCloseKey(a), static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(a), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(a, "x", nullptr, nullptr, nullptr, &size),
              static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(nullptr), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    // Closing the predefined key succeeds and does not use it up: the calls below go on creating
    // keys under it.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), static_cast<LSTATUS>(ERROR_SUCCESS));

    // A handle whose key was deleted, and one from before a new run.
    HKEY b = Create("Software\\B");
    HKEY c = Create("Software\\C");
    // The delete succeeds although b is still open. Afterwards b is still known as a handle but
    // its key is gone, hence ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE, which is what c gets
    // after the new run.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\B"), static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD v = 1;
    EXPECT_EQ(RegSetValueExA(b, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              static_cast<LSTATUS>(ERROR_KEY_DELETED));
    reg.NewRun();
    EXPECT_EQ(RegSetValueExA(c, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(c), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
}

TEST_F(RegistryTest, QueryFollowsTheSizeRules) {
    HKEY k = Create("Software\\Q");
    const char text[] = "hello"; // 6 bytes with the NUL
    ASSERT_EQ(RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // Null data is accepted together with size 0 and makes a value that exists but has no bytes.
    // The query further down finds it and reports size 0.
    ASSERT_EQ(RegSetValueExA(k, "Empty", 0, REG_SZ, nullptr, 0),
              static_cast<LSTATUS>(ERROR_SUCCESS));

    DWORD type = 0, size = 0;
    // With a null buffer the query reports type and size without needing any room, and that is
    // success, not ERROR_MORE_DATA.
    EXPECT_EQ(RegQueryValueExA(k, "text", nullptr, &type, nullptr, &size),
              static_cast<LSTATUS>(ERROR_SUCCESS)); // value names ignore case too
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    char buf[8];
    // The filler shows which bytes a query wrote. With room for 5 of the 6 bytes all eight stay
    // '#'; with room for 6 the last two do.
    memset(buf, '#', sizeof buf);
    size = 5;
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              static_cast<LSTATUS>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(buf, 8), std::string(8, '#')); // nothing copied
    size = 6;
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(std::string(buf, 8), std::string("hello\0##", 8));

    // The size is capacity on the way in and stored size on the way out, so it has to be set again
    // before each query that passes a buffer.
    size = 8;
    EXPECT_EQ(RegQueryValueExA(k, "Empty", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(size, 0u);
    size = 8;
    EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
              static_cast<LSTATUS>(ERROR_INVALID_PARAMETER));

    // A value is replaced whole, type and size included.
    DWORD seven = 7;
    // The name matches "Text" in another case, so this replaces that value and adds no second one.
    // Six bytes of REG_SZ become four of REG_DWORD, and the exact comparison below would show any
    // tail left from "hello".
    ASSERT_EQ(RegSetValueExA(k, "TEXT", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), 4),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    RegCloseKey(k);
    EXPECT_EQ(Bytes("Software\\Q", "Text", &type), kDword7);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(RegistryTest, AccessRightsOfAHandleAreKept) {
    RegCloseKey(Create("Software\\R"));
    HKEY ro, wo;
    ASSERT_EQ(Open("Software\\R", &ro, KEY_READ), static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD v = 1;
    EXPECT_EQ(RegSetValueExA(ro, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
    HKEY sub;
    // Creating a sub-key counts as a write to the parent handle, even though the new handle asks
    // for its own rights. The last check of the test makes sure the refusal left no key behind.
    EXPECT_EQ(RegCreateKeyExA(ro, "Sub", 0, nullptr, 0, KEY_WRITE, nullptr, &sub, nullptr),
              static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
    ASSERT_EQ(Open("Software\\R", &wo, KEY_WRITE), static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(RegSetValueExA(wo, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD size = 4;
    // Write access does not bring read access with it: the handle that has just set x may not
    // query it.
    EXPECT_EQ(RegQueryValueExA(wo, "x", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
    RegCloseKey(ro);
    RegCloseKey(wo);
    EXPECT_FALSE(Exists("Software\\R\\Sub"));
}

TEST_F(RegistryTest, DeleteRefusesAKeyWithSubKeys) {
    // Creates Software\D as well, on the way to Leaf. Setting a value in D afterwards lets the
    // test see that D keeps its own data when Leaf is deleted.
    SetDword("Software\\D\\Leaf", "v", 1);
    SetDword("Software\\D", "v", 2);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\D"),
              static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\D\\Missing"),
              static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "software\\d\\LEAF"),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_FALSE(Exists("Software\\D\\Leaf"));
    EXPECT_EQ(Bytes("Software\\D", "v"), std::string("\x02\x00\x00\x00", 4));
    // A sibling whose name begins like the deleted key's is no sub-key of it.
    SetDword("Software\\E", "v", 1);
    // "Software\E2\x" starts with the characters "Software\E". A test for sub-keys has to compare
    // up to the separator, or deleting E would be refused because of E2.
    SetDword("Software\\E2\\x", "v", 1);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\E"), static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_TRUE(Exists("Software\\E2\\x"));
    // The checks so far could be met from memory alone. After a new run they show that the deletes
    // reached the file, and that D itself stayed.
    reg.NewRun();
    EXPECT_FALSE(Exists("Software\\D\\Leaf"));
    EXPECT_FALSE(Exists("Software\\E"));
    EXPECT_TRUE(Exists("Software\\D"));
}

TEST_F(RegistryTest, ADoubleByteCharacterIsOneCharacter) {
    // 0xB3 0x5C is one Big5 character whose second byte is a backslash; 0xA4 0x41 and
    // 0xA4 0x61 are two characters that differ only in an ASCII letter's case.
    SetDword("Software\\\xB3\x5C", "v", 1);
    SetDword("Software\\\xA4\x41", "v", 2);
    // Splitting at each 0x5C byte would leave a lone 0xB3 and an empty last component, both
    // refused by BadPathsAndHandlesAreRefused. The path has to be walked character by character.
    EXPECT_TRUE(Exists("Software\\\xB3\x5C"));
    // 0x41 and 0x61 are 'A' and 'a' when taken alone. Folding case byte by byte would make the two
    // names equal and return the value 2 here.
    EXPECT_EQ(Bytes("Software\\\xA4\x61", "v"), "<missing>");
    EXPECT_EQ(Bytes("Software\\\xA4\x41", "v"), std::string("\x02\x00\x00\x00", 4));
    // Writing and reading the store have to keep to the same character rules, so the checks are
    // made again from the file.
    reg.NewRun();
    EXPECT_TRUE(Exists("Software\\\xB3\x5C"));
    EXPECT_TRUE(Exists("Software\\\xA4\x41"));
    EXPECT_FALSE(Exists("Software\\\xA4\x61"));
}

TEST_F(RegistryTest, TheStoreOutlivesTheRunAndKeepsEveryByte) {
    // Nine bytes: the eight spelled out and the literal's own terminator. They cover what a
    // line-based text format can trip over: zero bytes, a line end, the percent sign, a quote, a
    // byte above 0x7F and a space.
    std::string odd("a\0b\n%\"\xFF ", 9);
    {
        // The name holds a literal "%20". The percent sign has to be escaped itself, or the name
        // would come back from the file with a space in its place.
        HKEY k = Create("Software\\Keep \"quoted\" %20\\Deeper");
        // 77 is not one of the standard value types. The type is kept as a plain number next to
        // the bytes and does not decide how they are stored.
        ASSERT_EQ(RegSetValueExA(k, "odd name \n", 0, 77, reinterpret_cast<const BYTE*>(odd.data()),
                                 static_cast<DWORD>(odd.size())),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        ASSERT_EQ(RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("d"), 2),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        // This is the only open key, so closing it writes the file. Without the close the new run
        // would start from a store that lacks both values.
        RegCloseKey(k);
    }
    reg.NewRun();
    DWORD type = 0;
    EXPECT_EQ(Bytes("Software\\Keep \"quoted\" %20\\Deeper", "odd name \n", &type), odd);
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(Bytes("Software\\Keep \"quoted\" %20\\Deeper", nullptr), std::string("d\0", 2));
    // The header line is 17 characters long, and the line end makes 18.
    EXPECT_EQ(reg.ReadStore().substr(0, 18), "orvane-registry 1\n");
    struct stat st;
    ASSERT_EQ(stat(reg.StoreFile().c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits: read and write
    // for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u); // it holds the login name
}

TEST_F(RegistryTest, KeyPathsNeverBecomeFilePaths) {
    // ".." and "/" have no special meaning in a key name. They are ordinary text inside the one
    // store file.
    SetDword("Software\\..\\..\\..\\escape", "v", 1);
    SetDword("Software\\/etc/passwd", "v", 1);
    reg.NewRun();
    EXPECT_TRUE(Exists("Software\\..\\..\\..\\escape"));
    std::vector<std::string> entries;
    // Walks everything below the configuration directory. One directory and one file are expected
    // however many keys exist, so a stray file made from a key name or left over from writing
    // would show up.
    for (const auto& e : std::filesystem::recursive_directory_iterator(reg.ConfigHome()))
        entries.push_back(std::filesystem::relative(e.path(), reg.ConfigHome()).string());
    // The directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"orvane", "orvane/registry"}));
}

TEST_F(RegistryTest, AMissingEmptyOrDamagedStoreIsAnEmptyOne) {
    SetDword("Software\\Brox\\Orvane", "FullScreen", 7);
    const std::string good = reg.ReadStore();
    // The cut and extended cases below are built from this text and make sense only if it ends in
    // a proper end mark.
    ASSERT_NE(good.find("end\n"), std::string::npos);
    // A store is taken whole or not at all. Several cases hold a sound record for Software\A
    // before or beside the damage, and that key must not appear either.
    const std::string cases[] = {
        "",
        "garbage\n",
        "orvane-registry 1\n",           // no end mark
        good.substr(0, good.size() - 1), // the last line end lost
        good.substr(0, good.size() / 2),
        good + "key \"Software\\X\"\n", // records after the end mark
        "orvane-registry 2\nend\n",
        "orvane-registry 1\nvalue 4 \"v\" 07000000\nend\n", // a value outside a key
        "orvane-registry 1\nkey \"Software\\A\"\nvalue 4 \"v\" 0700000\nend\n", // odd hex
        "orvane-registry 1\nkey \"Software\\A\"\nvalue 4 \"v\" zz\nend\n",
        "orvane-registry 1\nkey \"Software\\A\"\nvalue x \"v\" 07\nend\n",
        "orvane-registry 1\nkey \"Software\\\\A\"\nend\n", // an empty component
        "orvane-registry 1\nkey \"Software\\A%00\"\nend\n",
        "orvane-registry 1\nkey \"Software\\A\nend\n", // an open quote
        std::string(kWithNul, sizeof kWithNul - 1),
    };
    // The bytes go into the file before the new run, so the lookups below can't be answered from
    // what the previous case left in memory.
    for (const std::string& bytes : cases) {
        reg.WriteStore(bytes);
        reg.NewRun();
        // Two of the cases, the one short of its last line end and the one with a record after the
        // end mark, still contain the complete FullScreen record. Finding it here would mean that
        // a damaged store was read in part.
        EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "FullScreen"), "<missing>") << bytes;
        EXPECT_FALSE(Exists("Software\\A")) << bytes;
        EXPECT_TRUE(Exists("Software")) << bytes;
    }
    // The next change writes a sound store over the damaged one.
    SetDword("Software\\Brox\\Orvane", "FullScreen", 7);
    reg.NewRun();
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "FullScreen"), kDword7);

    // No file at all, and a directory where the file should be.
    std::filesystem::remove(reg.StoreFile());
    reg.NewRun();
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "FullScreen"), "<missing>");
    // A file can't be renamed over a directory, so this blocks writing. Reading still behaves as
    // with an empty store, which has Software.
    std::filesystem::create_directory(reg.StoreFile());
    reg.NewRun();
    EXPECT_TRUE(Exists("Software"));
    HKEY k;
    // No key is open at this point, so the creation is written at once and its own status carries
    // the failure. k is not closed because no handle was given out.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &k, nullptr),
              static_cast<LSTATUS>(ERROR_CANTWRITE));
    EXPECT_FALSE(Exists("Software\\New")); // nothing changed that could not be kept
}

TEST_F(RegistryTest, AWriteCutOffBeforeTheRenameLeavesThePreviousStore) {
    SetDword("Software\\Brox\\Orvane", "EnableFog", 7);
    const std::string before = reg.ReadStore();
    // From here on a write stops after its temporary file and before the rename that would put it
    // in place of the store.
    TestRegistryFailBeforeRename(true);
    HKEY k = Create("Software\\Brox\\Orvane");
    DWORD v = 9;
    // The changes are made while the key is open, and written when it closes.
    EXPECT_EQ(RegSetValueExA(k, "EnableFog", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    EXPECT_EQ(RegSetValueExA(k, "Other", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // The two sets succeeded because they changed memory only. The close is the first call that
    // can report the failed write, so its status matters to a caller who needs the data kept.
    EXPECT_EQ(RegCloseKey(k), static_cast<LSTATUS>(ERROR_CANTWRITE));
    // Memory took the changes back, and the file is the one written before.
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "EnableFog"), kDword7);
    EXPECT_EQ(reg.ReadStore(), before);
    reg.NewRun();
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "EnableFog"), kDword7);
    // "Other" did not exist before, so undoing it means removing it, whereas EnableFog goes back
    // to 7.
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "Other"), "<missing>");

    // The left-over temporary files do not stand in the way of the next write.
    TestRegistryFailBeforeRename(false);
    SetDword("Software\\Brox\\Orvane", "EnableFog", 9);
    reg.NewRun();
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "EnableFog"), std::string("\x09\x00\x00\x00", 4));
}

// Changes made while keys are open reach the file together when the last of them closes:
// one rename for any number of values. A change made with no key open is written at once.
TEST_F(RegistryTest, ChangesAreWrittenOnceWhenTheLastOpenKeyCloses) {
    SetDword("Software\\Brox\\Orvane", "EnableFog", 7);
    // Taken after the set-up write, so that the checks below count only what follows.
    const unsigned writes = TestRegistryWrites();
    const std::string before = reg.ReadStore();
    // Holds one key open during the whole loop. Each inner close is then not the last one, and
    // none of the 50 rounds writes the file.
    HKEY outer = Create("Software\\Brox");
    for (DWORD n = 0; n < 50; ++n) {
        HKEY inner = Create("Software\\Brox\\Orvane\\Char");
        std::string name = "V" + std::to_string(n);
        ASSERT_EQ(RegSetValueExA(inner, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        ASSERT_EQ(RegCloseKey(inner), static_cast<LSTATUS>(ERROR_SUCCESS));
    }
    // Readable at once through any key, not yet in the file.
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane\\Char", "V7"), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(reg.ReadStore(), before);
    EXPECT_EQ(TestRegistryWrites(), writes);
    EXPECT_EQ(RegCloseKey(outer), static_cast<LSTATUS>(ERROR_SUCCESS));
    // Fifty values and a new key Char, yet one write in all.
    EXPECT_EQ(TestRegistryWrites(), writes + 1);
    reg.NewRun();
    // V49 holds 49, which is 0x31. Finding the last value of the loop in a new run shows that the
    // single write carried the whole batch.
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane\\Char", "V49"), std::string("\x31\0\0\0", 4));
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "EnableFog"), kDword7);

    // A program that dies with a key open loses what it had not written, never more.
    HKEY open = Create("Software\\Brox\\Orvane");
    DWORD v = 3;
    ASSERT_EQ(RegSetValueExA(open, "EnableFog", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // The key is left open on purpose. The new run drops the change to 3 and makes the handle
    // invalid, so there is nothing to close afterwards.
    reg.NewRun();
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "EnableFog"), kDword7);
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane\\Char", "V0"), std::string(4, '\0'));

    // With no key open, a delete is written at once.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Brox\\Orvane\\Char"),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    // The counter starts again with a new run, so this 1 is the delete alone. The Bytes calls
    // before it opened and closed keys without changing anything and cause no write.
    EXPECT_EQ(TestRegistryWrites(), 1u);
    reg.NewRun();
    EXPECT_FALSE(Exists("Software\\Brox\\Orvane\\Char"));
}

TEST_F(RegistryTest, TheStoreFollowsTheConfigurationDirectory) {
    EXPECT_EQ(TestRegistryPath(), reg.StoreFile());
    SetDword("Software\\Brox\\Orvane", "FullScreen", 7);
    {
        // A relative XDG_CONFIG_HOME is not used: the store goes under ~/.config.
        ScratchDir home;
        // Copied into a string because the pointer from getenv need not stay valid once setenv
        // changes the variable.
        std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", "relative/dir", 1);
        EXPECT_EQ(TestRegistryPath(), home.path() + "/.config/orvane/registry");
        // No new run comes before this: the changed path alone makes the registry leave the first
        // store and look at the new place, where nothing is stored yet.
        EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "FullScreen"), "<missing>");
        SetDword("Software\\Brox\\Orvane", "FullScreen", 3);
        EXPECT_TRUE(home.Exists(".config/orvane/registry"));
        // Both variables go back inside the block, while home still exists, so that the path does
        // not point into it once it is destroyed.
        setenv("HOME", savedHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", reg.ConfigHome().c_str(), 1);
    }
    // Still 7, although 3 was set for the same key and value under the other directory: the two
    // stores do not mix.
    EXPECT_EQ(Bytes("Software\\Brox\\Orvane", "FullScreen"), kDword7);
}

} // namespace
