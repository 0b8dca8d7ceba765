// The registry helpers and the user and character settings, on a scratch store.
#include "net/lobby.h"
#include "net/player_state.h"
#include "platform/testing.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tests/support/registry_fixture.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The key that holds the user settings. Character settings lie below it, in a key for the server
// and, under that, one for the character.
constexpr char kKey[] = "Software\\Brox\\Orvane";

// The settings are process-wide globals, so a test works by setting them, saving, spoiling them in
// memory and loading again. The helpers reach the registry through the plain API, which lets a
// test check stored bytes without relying on the functions it is testing.
class SettingsTest : public ::testing::Test {
  protected:
    // A member of the fixture, so each test gets its own. NewRun stands for a restart of the
    // program: what a load finds after it has to come from the store's file.
    RegistryScratch reg;

    // Puts the globals back for the next test. Two defaults are not zero, the map mode 2 and the
    // skill level 1, and they match what a load gives when nothing is stored.
    void TearDown() override {
        memset(aServerList, 0, sizeof aServerList);
        memset(aCharacterSlots, 0, sizeof aCharacterSlots);
        iServerIndex = iCharIndex = 0;
        bKeepLoginID = 0;
        memset(szLoginID, 0, sizeof szLoginID);
        iRaidaMapMode = 2;
        memset(szSecretIDList, 0, sizeof szSecretIDList);
        memset(aShortCut, 0, sizeof aShortCut);
        for (int32_t& l : aSkillLevelChoice)
            l = 1;
    }

    // The stored bytes of a value and its type, or "<missing>".
    std::string Stored(const char* path, const char* name, DWORD* type = nullptr) {
        // Trailing NULs are kept, because the string is built from the returned size and not from
        // a terminator. A value over 1024 bytes does not fit and also reads as missing. When the
        // key cannot be opened, type is left as it was.
        HKEY k;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return "<missing>";
        char buf[1024];
        DWORD size = sizeof buf;
        LSTATUS r = RegQueryValueExA(k, name, nullptr, type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        return r == ERROR_SUCCESS ? std::string(buf, size) : "<missing>";
    }
    bool KeyExists(const char* path) {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
    // Writes raw bytes under any type, so a test can store sizes and mismatched types that
    // RegWriteDword would refuse or never produce. The key is created if it does not exist.
    void Put(const char* name, DWORD type, const std::string& bytes) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                                  nullptr),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        ASSERT_EQ(RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  static_cast<LSTATUS>(ERROR_SUCCESS));
        RegCloseKey(k);
    }
    // Uses entries 1 and 2, so code that ignored the indexes would look at the empty entry 0.
    // strncpy pads a short name with NULs, but leaves a name that fills the field without a
    // terminator.
    void Select(const char* server, const char* character) {
        iServerIndex = 1;
        iCharIndex = 2;
        strncpy(aServerList[1].m_szName, server, sizeof aServerList[1].m_szName);
        strncpy(aCharacterSlots[2].m_szName, character, sizeof aCharacterSlots[2].m_szName);
    }
};

TEST_F(SettingsTest, ReadDwordTable) {
    // The bytes are stored lowest first, so 78 56 34 12 reads as 0x12345678. The two bytes 34 12
    // fill only the low half and the rest must come out as zero, giving 0x1234.
    Put("Four", REG_DWORD, std::string("\x78\x56\x34\x12", 4));
    Put("Two", REG_DWORD, std::string("\x34\x12", 2));
    Put("Zero", REG_DWORD, "");
    Put("Eight", REG_DWORD, std::string(8, '\x01'));
    // Three characters and the literal's own closing NUL make exactly 4 bytes, the size of a
    // DWORD, so only the type can make this value unreadable.
    Put("Text", REG_SZ, std::string("1\0\0", 4));
    struct Case {
        const char* key;
        const char* value;
        DWORD result, out;
    };
    // A result of 0 covers two outcomes: with the key present, a missing or unreadable value still
    // sets the output to 0, while a missing key leaves it alone. The "four" row shows that value
    // names ignore case.
    const Case cases[] = {
        {kKey, "Four", 1, 0x12345678},
        {kKey, "four", 1, 0x12345678},
        {kKey, "Two", 1, 0x1234},
        {kKey, "Zero", 1, 0},                               // a stored size of 0 reads as 0
        {kKey, "Missing", 0, 0},                            // value missing: 0
        {kKey, "Eight", 0, 0},                              // does not fit 4 bytes: unreadable
        {kKey, "Text", 0, 0},                               // not a DWORD: unreadable
        {"Software\\Brox\\Nowhere", "Four", 0, 0xDEADBEEF}, // key missing: untouched
    };
    for (const Case& c : cases) {
        // The preset tells an output that was set to 0 from one that was never written.
        DWORD out = 0xDEADBEEF;
        EXPECT_EQ(RegReadDword(&out, HKEY_CURRENT_USER, c.key, c.value), c.result) << c.value;
        EXPECT_EQ(out, c.out) << c.value;
    }
}

TEST_F(SettingsTest, ReadStringTable) {
    Put("Name", REG_SZ, std::string("player\0", 7));
    // Stored without a terminator, so the reader has to add one itself. "Long" below does the same
    // at the limit: 256 bytes with no NUL still come back whole.
    Put("NoNul", REG_SZ, "abc");
    Put("Empty", REG_SZ, "");
    Put("Padded", REG_SZ, std::string("ab\0zz", 5));
    Put("Long", REG_SZ, std::string(256, 'x'));
    Put("TooLong", REG_SZ, std::string(257, 'y'));
    Put("Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    struct Case {
        const char* key;
        const char* value;
        DWORD outSize;
        DWORD result;
        std::string out;
    };
    const Case cases[] = {
        {kKey, "Name", 64, 1, "player"},
        {kKey, "Name", 4, 1, "pla"}, // cut to the buffer and terminated
        {kKey, "NoNul", 64, 1, "abc"},
        {kKey, "Empty", 64, 1, ""},
        {kKey, "Padded", 64, 1, "ab"},
        {kKey, "Long", 300, 1, std::string(256, 'x')},
        {kKey, "TooLong", 300, 0, ""}, // beyond the 256-byte read buffer: unreadable
        {kKey, "Number", 64, 0, ""},
        {kKey, "Missing", 64, 0, ""},
        {"Software\\Brox\\Nowhere", "Name", 64, 0, "untouched"},
    };
    for (const Case& c : cases) {
        char out[300];
        // Only the missing key may leave this text in place. An unreadable or missing value must
        // replace it with an empty string.
        strcpy(out, "untouched");
        EXPECT_EQ(RegReadString(out, c.outSize, HKEY_CURRENT_USER, c.key, c.value), c.result)
            << c.value;
        EXPECT_EQ(std::string(out), c.out) << c.value;
    }
}

TEST_F(SettingsTest, WritersCreateTheKeyAndStoreExactByteCounts) {
    EXPECT_FALSE(KeyExists(kKey));
    // The parent "Software" has to exist already, but both levels of "Brox\\Orvane" are created on
    // the way. The last call in this group fails because its parent "Nowhere" does not exist.
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, "Software", "Brox\\Orvane", "D", 0x01020304, 4), 1u);
    // The size chooses how many low bytes are stored: 2 bytes of 0x01020304 are 04 03. A size of 8
    // is more than a DWORD holds, so it is refused and nothing is stored.
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, "Software", "Brox\\Orvane", "D2", 0x01020304, 2),
              1u);
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, "Software", "Brox\\Orvane", "D8", 1, 8), 0u);
    char text[21] = "joe";
    // The given size is stored as it is, whatever the text's length: 21 bytes give "joe" and 18
    // NULs, and 2 bytes give "jo" with no terminator.
    EXPECT_EQ(RegWriteString(HKEY_CURRENT_USER, "Software", "Brox\\Orvane", "User", text, 21), 1u);
    EXPECT_EQ(RegWriteString(HKEY_CURRENT_USER, "Software", "Brox\\Orvane", "Two", text, 2), 1u);
    EXPECT_EQ(RegWriteDword(HKEY_CURRENT_USER, "Nowhere", "Brox", "D", 1, 4), 0u); // no parent

    DWORD type = 0;
    EXPECT_EQ(Stored(kKey, "D", &type), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(Stored(kKey, "D2"), std::string("\x04\x03", 2));
    EXPECT_EQ(Stored(kKey, "D8"), "<missing>");
    EXPECT_EQ(Stored(kKey, "User", &type), std::string("joe") + std::string(18, '\0'));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Stored(kKey, "Two"), "jo");
}

TEST_F(SettingsTest, DeleteSubKeyLeavesAKeyWithSubKeys) {
    RegWriteDword(HKEY_CURRENT_USER, "Software", "Brox\\Orvane\\S\\C", "v", 1, 4);
    // Refused while C is still below S. Once C is gone, deleting it a second time also gives 0, so
    // the result alone does not say why nothing was deleted.
    EXPECT_EQ(RegDeleteSubKey(HKEY_CURRENT_USER, "Software", "Brox\\Orvane\\S"), 0u);
    EXPECT_EQ(RegDeleteSubKey(HKEY_CURRENT_USER, "Software", "Brox\\Orvane\\S\\C"), 1u);
    EXPECT_EQ(RegDeleteSubKey(HKEY_CURRENT_USER, "Software", "Brox\\Orvane\\S\\C"), 0u);
    EXPECT_FALSE(KeyExists("Software\\Brox\\Orvane\\S\\C"));
    EXPECT_TRUE(KeyExists("Software\\Brox\\Orvane\\S"));
}

TEST_F(SettingsTest, UserSettingsSurviveARestart) {
    bKeepLoginID = 1;
    // Twenty characters, which with the NUL fill the 21 bytes stored under "User".
    strcpy(szLoginID, "longest_name_20bytes");
    iCharIndex = 2;
    iServerIndex = 5;
    iRaidaMapMode = 3;
    bEnableFog = 0, bEnableParticle = 1, bEnableLowPerformance = 0;
    UserSettingsSave();
    EXPECT_EQ(reg.ReadStore().find("secret"), std::string::npos);

    reg.NewRun();
    bKeepLoginID = 0, iCharIndex = 0, iServerIndex = 0, iRaidaMapMode = 0;
    // Leaves no NUL anywhere in the buffer, so the comparison after the load passes only if the
    // load also writes the terminator.
    memset(szLoginID, 'z', sizeof szLoginID);
    UserSettingsLoad();
    EXPECT_EQ(bKeepLoginID, 1u);
    EXPECT_STREQ(szLoginID, "longest_name_20bytes");
    EXPECT_EQ(iCharIndex, 2);
    EXPECT_EQ(iServerIndex, 5);
    EXPECT_EQ(iRaidaMapMode, 3);
    // Starts at a value that is neither 0 nor 1, so a stored 0 has to be really read. These three
    // switches are checked in the store, not in their globals.
    DWORD v = 9;
    EXPECT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kKey, "EnableFog"), 1u);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kKey, "EnableParticle"), 1u);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kKey, "EnableLowPerformance"), 1u);
    EXPECT_EQ(v, 0u);
}

// An empty login name stops the whole save: not even the key is created, and the changed map mode
// is lost.
TEST_F(SettingsTest, NothingIsSavedWithoutALoginName) {
    iRaidaMapMode = 3;
    UserSettingsSave();
    EXPECT_FALSE(KeyExists(kKey));
}

TEST_F(SettingsTest, WithoutKeepTheStoredNameIsErasedAtTheNextStart) {
    bKeepLoginID = 0;
    strcpy(szLoginID, "visitor");
    UserSettingsSave(); // at exit, as the log-in did
    EXPECT_EQ(Stored(kKey, "User"), std::string("visitor") + std::string(14, '\0'));

    reg.NewRun();
    strcpy(szLoginID, "stale");
    // With the keep flag stored as 0, the load also writes: it clears the name in memory and
    // overwrites the stored one with 21 zero bytes. The save before it stored the name in spite of
    // the flag.
    UserSettingsLoad();
    EXPECT_EQ(bKeepLoginID, 0u);
    EXPECT_STREQ(szLoginID, "");
    EXPECT_EQ(Stored(kKey, "User"), std::string(21, '\0'));
}

TEST_F(SettingsTest, AStoredNameLongerThanTwentyBytesIsCut) {
    // The flag has to be set, or the load would erase the name instead of cutting it. The 30
    // stored characters are cut to 20, which leaves room for the NUL.
    Put("KeepLoginID", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
    Put("User", REG_SZ, std::string("abcdefghijklmnopqrstuvwxyz0123") + '\0');
    UserSettingsLoad();
    EXPECT_STREQ(szLoginID, "abcdefghijklmnopqrst");
}

TEST_F(SettingsTest, MissingOrDamagedStoreGivesTheDefaults) {
    // An empty store, one that breaks off inside a value's line, and one that is not text at all.
    // Each must load like a first start, without keeping anything from memory.
    for (const char* bytes :
         {"", "orvane-registry 1\nkey \"Software\\Brox\\Orvane\"\nvalue 4", "\xFF\xFE"}) {
        reg.WriteStore(bytes);
        reg.NewRun();
        // None of these is a default, so the load has to assign every one of them and cannot just
        // leave them when a value is missing.
        bKeepLoginID = 5, iCharIndex = 2, iServerIndex = 7, iRaidaMapMode = 0;
        strcpy(szLoginID, "old");
        UserSettingsLoad();
        EXPECT_EQ(bKeepLoginID, 0u);
        EXPECT_STREQ(szLoginID, "");
        EXPECT_EQ(iCharIndex, 0);
        EXPECT_EQ(iServerIndex, 0);
        EXPECT_EQ(iRaidaMapMode, 2);
    }
}

TEST_F(SettingsTest, CharacterSettingsSurviveARestart) {
    Select("Server One", "Hero");
    for (int i = 0; i < kSecretIDCount; ++i)
        snprintf(szSecretIDList[i], kSecretIDSize, "friend%02d", i);
    // Fourteen characters and the NUL fill an entry's 15 bytes exactly, the longest name that can
    // come back whole.
    strcpy(szSecretIDList[3], "fourteen_bytes");
    for (int i = 0; i < kShortCutSlots; ++i)
        aShortCut[i] =
            ShortCutRecord{i % 2 ? kShortCutClassSkill : kShortCutClassItem, i, 100 + i, i % 3, 7};
    // An empty slot between used ones must stay empty and must not shift the slots after it.
    aShortCut[4] = ShortCutRecord{};
    for (int i = 0; i < kSkillLevelChoices; ++i)
        aSkillLevelChoice[i] = i + 2;
    // Stored names count from 1 while the arrays count from 0. ShortCut9 is index 8, with item
    // number 108 or 0x6C; SkillLevel30 is index 29, with level 31 or 0x1F. It is the last one, so
    // SkillLevel31 is missing.
    CharSettingsSave();
    EXPECT_EQ(Stored("Software\\Brox\\Orvane\\Server One\\Hero", "SecretIDList1"),
              std::string("friend00") + std::string(7, '\0'));
    EXPECT_EQ(Stored("Software\\Brox\\Orvane\\Server One\\Hero", "ShortCut9ItemNum"),
              std::string("\x6C\x00\x00\x00", 4));
    EXPECT_EQ(Stored("Software\\Brox\\Orvane\\Server One\\Hero", "SkillLevel30"),
              std::string("\x1F\x00\x00\x00", 4));
    EXPECT_EQ(Stored("Software\\Brox\\Orvane\\Server One\\Hero", "SkillLevel31"), "<missing>");

    reg.NewRun();
    // Spoils the arrays with values that are neither stored nor defaults, so whatever matches
    // below was written by the load.
    memset(szSecretIDList, 'q', sizeof szSecretIDList);
    memset(aShortCut, 0x55, sizeof aShortCut);
    for (int32_t& l : aSkillLevelChoice)
        l = 0;
    CharSettingsLoad();
    for (int i = 0; i < kSecretIDCount; ++i) {
        char want[kSecretIDSize] = {};
        snprintf(want, sizeof want, "friend%02d", i);
        if (i == 3) strcpy(want, "fourteen_bytes");
        // Compares the whole entry, so the bytes after the name's NUL must be zero too, not left
        // over from the 'q' fill.
        EXPECT_EQ(memcmp(szSecretIDList[i], want, kSecretIDSize), 0) << i;
    }
    for (int i = 0; i < kShortCutSlots; ++i) {
        const ShortCutRecord& s = aShortCut[i];
        if (i == 4) {
            EXPECT_EQ(s.m_iClass, 0);
            EXPECT_EQ(s.m_iNumber, 0);
            continue;
        }
        EXPECT_EQ(s.m_iClass, i % 2 ? kShortCutClassSkill : kShortCutClassItem) << i;
        EXPECT_EQ(s.m_iNumber, i) << i;
        EXPECT_EQ(s.m_iItemNum, 100 + i) << i;
        EXPECT_EQ(s.m_iLevel, i % 3) << i;
        EXPECT_EQ(s.m_iCount, 0) << i; // the count is not kept
    }
    for (int i = 0; i < kSkillLevelChoices; ++i)
        EXPECT_EQ(aSkillLevelChoice[i], i + 2) << i;
}

// A save is one write of the store (86 character values, 8 user values): the store file is
// replaced once per save. A save cut off before its rename (as a crash there would) leaves
// every value of the save before it, whole.
TEST_F(SettingsTest, EachSaveIsOneWriteAndACrashBeforeItsRenameKeepsTheLastSave) {
    Select("Server One", "Hero");
    // Gives every array values that follow from base, so one look at a loaded value tells which
    // save it came from: 10, 20 or 50 and up.
    auto fill = [](int base) {
        for (int i = 0; i < kSecretIDCount; ++i)
            snprintf(szSecretIDList[i], kSecretIDSize, "w%02d", base + i);
        for (int i = 0; i < kShortCutSlots; ++i)
            aShortCut[i] = ShortCutRecord{kShortCutClassItem, i, base + i, 1, 0};
        for (int i = 0; i < kSkillLevelChoices; ++i)
            aSkillLevelChoice[i] = base + i;
    };
    fill(10);
    CharSettingsSave(); // creates the character's key: still one write
    EXPECT_EQ(TestRegistryWrites(), 1u);
    fill(20);
    CharSettingsSave();
    EXPECT_EQ(TestRegistryWrites(), 2u);
    // Without a login name the user save would write nothing, and the count would stay at 2.
    strcpy(szLoginID, "account");
    UserSettingsSave();
    EXPECT_EQ(TestRegistryWrites(), 3u);

    // The save of the values from 50 up fails as a whole, so the count stays at 3. SkillLevel1
    // still holds 0x14, which is 20 from the second fill.
    TestRegistryFailBeforeRename(true);
    fill(50);
    CharSettingsSave();
    TestRegistryFailBeforeRename(false);
    EXPECT_EQ(TestRegistryWrites(), 3u);
    // In memory the save was taken back; and the next start reads the save before it.
    EXPECT_EQ(Stored("Software\\Brox\\Orvane\\Server One\\Hero", "SkillLevel1"),
              std::string("\x14\0\0\0", 4));
    reg.NewRun();
    CharSettingsLoad();
    for (int i = 0; i < kSecretIDCount; ++i) {
        char want[kSecretIDSize] = {};
        snprintf(want, sizeof want, "w%02d", 20 + i);
        EXPECT_STREQ(szSecretIDList[i], want) << i;
    }
    for (int i = 0; i < kShortCutSlots; ++i)
        EXPECT_EQ(aShortCut[i].m_iItemNum, 20 + i) << i;
    for (int i = 0; i < kSkillLevelChoices; ++i)
        EXPECT_EQ(aSkillLevelChoice[i], 20 + i) << i;
}

TEST_F(SettingsTest, ACharacterThatNeverPlayedHasTheDefaults) {
    Select("Server One", "Newcomer");
    memset(szSecretIDList, 'q', sizeof szSecretIDList);
    memset(aShortCut, 0x55, sizeof aShortCut);
    for (int32_t& l : aSkillLevelChoice)
        l = 9;
    // The character has no key, yet the load must overwrite every field: zeros for the names and
    // shortcuts, 1 for the skill levels.
    CharSettingsLoad();
    for (const auto& e : szSecretIDList)
        EXPECT_EQ(std::string(e, kSecretIDSize), std::string(kSecretIDSize, '\0'));
    for (const ShortCutRecord& s : aShortCut) {
        EXPECT_EQ(s.m_iClass, 0);
        EXPECT_EQ(s.m_iNumber, 0);
        EXPECT_EQ(s.m_iItemNum, 0);
        EXPECT_EQ(s.m_iLevel, 0);
        EXPECT_EQ(s.m_iCount, 0);
    }
    for (int32_t l : aSkillLevelChoice)
        EXPECT_EQ(l, 1);
    EXPECT_FALSE(
        KeyExists("Software\\Brox\\Orvane\\Server One\\Newcomer")); // loading writes nothing
}

TEST_F(SettingsTest, DeletingACharacterGivesANewOneOfTheSameNameTheDefaults) {
    Select("Server One", "Hero");
    aSkillLevelChoice[0] = 5;
    CharSettingsSave();
    // Removes only the character's own key. The server's key stays, since other characters on that
    // server may have theirs below it.
    CharSettingsDelete();
    EXPECT_FALSE(KeyExists("Software\\Brox\\Orvane\\Server One\\Hero"));
    EXPECT_TRUE(KeyExists("Software\\Brox\\Orvane\\Server One"));
    // Neither the deleted 5 nor the default 1, so the final check shows that the load found
    // nothing and set the default.
    aSkillLevelChoice[0] = 9;
    CharSettingsLoad();
    EXPECT_EQ(aSkillLevelChoice[0], 1);
}

TEST_F(SettingsTest, NamesBecomeOneSafeKeyName) {
    // A backslash would make a deeper key, a control character an odd one.
    Select("Realm\\East", "a\\b\x01z");
    aSkillLevelChoice[0] = 4;
    // Both the backslash and the control byte become '_'. The load has to turn the names into the
    // same key, or the 4 would not come back.
    CharSettingsSave();
    EXPECT_TRUE(KeyExists("Software\\Brox\\Orvane\\Realm_East\\a_b_z"));
    EXPECT_FALSE(KeyExists("Software\\Brox\\Orvane\\Realm"));
    aSkillLevelChoice[0] = 1;
    CharSettingsLoad();
    EXPECT_EQ(aSkillLevelChoice[0], 4);

    // A Big5 character whose second byte is 0x5C stays whole; half a character does not.
    Select("\xB3\x5C", "\xA4\x40\xA4");
    CharSettingsSave();
    EXPECT_TRUE(KeyExists("Software\\Brox\\Orvane\\\xB3\x5C\\\xA4\x40_"));

    // A name that fills its whole field without a NUL is taken up to the field's end.
    iServerIndex = 3;
    // The field is 32 bytes and has no NUL here. With m_szIP filled as well, a name read on into
    // it would carry I's and miss the expected key.
    memset(aServerList[3].m_szName, 'S', sizeof aServerList[3].m_szName);
    memset(aServerList[3].m_szIP, 'I', sizeof aServerList[3].m_szIP);
    CharSettingsSave();
    std::string key = std::string(kKey) + "\\" + std::string(32, 'S') + "\\\xA4\x40_";
    EXPECT_TRUE(KeyExists(key.c_str()));
}

TEST_F(SettingsTest, WithoutANameOrASelectionNothingIsReadOrWritten) {
    struct Case {
        int server, character;
        const char* serverName;
        const char* characterName;
    };
    // The first two rows have a valid selection but an empty name. The others have both names, but
    // an index that selects no entry.
    const Case cases[] = {{1, 2, "", "Hero"},        {1, 2, "Server", ""},
                          {20, 2, "Server", "Hero"}, {-1, 2, "Server", "Hero"},
                          {1, 3, "Server", "Hero"},  {1, -7, "Server", "Hero"}};
    for (const Case& c : cases) {
        memset(aServerList, 0, sizeof aServerList);
        memset(aCharacterSlots, 0, sizeof aCharacterSlots);
        strcpy(aServerList[1].m_szName, c.serverName);
        strcpy(aCharacterSlots[2].m_szName, c.characterName);
        iServerIndex = c.server;
        iCharIndex = c.character;
        aSkillLevelChoice[0] = 6;
        CharSettingsSave();
        CharSettingsDelete();
        // Checks the top key, so even creating a parent on the way to the refused key would fail
        // the test.
        EXPECT_FALSE(KeyExists("Software\\Brox")) << c.server << " " << c.character;
        CharSettingsLoad();
        // The load still sets the defaults when it has no key to read, so the 6 does not carry
        // over from another character.
        EXPECT_EQ(aSkillLevelChoice[0], 1);
    }
}

TEST_F(SettingsTest, AShortCutPointingOutsideItsTablesIsDropped) {
    Select("Server", "Hero");
    // Stores a full set of valid values first. The writes below then spoil single values, so a
    // slot can only be dropped for the value changed here.
    CharSettingsSave();
    const char* key = "Software\\Brox\\Orvane\\Server\\Hero";
    const char* sub = "Brox\\Orvane\\Server\\Hero";
    // For class 6 the number 30 is one too many and 29 is the last accepted. 0xFFFFFFFF is -1 as a
    // signed number, and class 7 is refused even with the number 0 that the save stored.
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut1Class", 6, 4);
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut1Number", 30, 4);
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut2Class", 5, 4);
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut2Number", 0xFFFFFFFF, 4);
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut3Class", 7, 4);
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut4Class", 6, 4);
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut4Number", 29, 4);
    RegWriteDword(HKEY_CURRENT_USER, "Software", sub, "ShortCut4ItemNum", 77, 4);
    (void)key;
    CharSettingsLoad();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(aShortCut[i].m_iClass, 0) << i;
    EXPECT_EQ(aShortCut[3].m_iClass, 6);
    EXPECT_EQ(aShortCut[3].m_iNumber, 29);
    EXPECT_EQ(aShortCut[3].m_iItemNum, 77);
}

} // namespace
