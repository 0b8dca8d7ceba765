// The settings store on any store file: the file is read as a new start reads it, and every
// value the client reads is looked up: the options of the configuration, the user settings
// and a character's settings (whose key is built from a server and a character name taken
// from the input's first bytes). The store lives in a scratch configuration directory of
// this process, never the user's own.
#include "tests/fuzz/fuzz.h"

#include "net/lobby.h"
#include "platform/testing.h"
#include "shell/settings.h"
#include "ui/ui_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// $XDG_CONFIG_HOME points at a directory of this process, made once and removed at the end.
std::string ConfigHome() {
    static std::string home = [] {
        std::string dir = std::string(fuzz::ScratchPath("config")) + ".d";
        mkdir(dir.c_str(), 0700);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        atexit([] {
            std::string d = std::string(fuzz::ScratchPath("config")) + ".d";
            unlink((d + "/orvane/registry").c_str());
            rmdir((d + "/orvane").c_str());
            rmdir(d.c_str());
        });
        return dir;
    }();
    return home;
}

const char* const kDwords[] = {
    "FullScreen",      "EnableLightMap",       "EnableWave",  "EnableBumpMap", "EnableFog",
    "EnableParticle",  "EnableLowPerformance", "EnableSound", "EnableMusic",   "KeepLoginID",
    "CharacterNumber", "ServerNumber",         "RaidaMapMode"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = ConfigHome() + "/orvane";
    mkdir(dir.c_str(), 0700);
    fuzz::WriteScratch((dir + "/registry").c_str(), data, size);
    TestRegistryReset(); // the next call reads the file, as a new start does
    DWORD v = 0;
    for (const char* name : kDwords)
        RegReadDword(&v, HKEY_CURRENT_USER, kRegistryKey, name);
    char text[256];
    RegReadString(text, sizeof text, HKEY_CURRENT_USER, kRegistryKey, "User");
    // A server and a character named by the input's first bytes (a name ends at 0x0A).
    const char* p = reinterpret_cast<const char*>(data);
    size_t cut = 0;
    while (cut < size && cut < 31 && p[cut] != '\n')
        ++cut;
    memset(aServerList, 0, sizeof aServerList);
    memset(aCharacterSlots, 0, sizeof aCharacterSlots);
    memcpy(aServerList[0].m_szName, p, cut);
    memcpy(aCharacterSlots[0].m_szName, p, cut < 15 ? cut : 15);
    iServerIndex = 0;
    iCharIndex = 0;
    CharSettingsLoad();
    char key[64];
    SettingsKeyName(key, sizeof key, aServerList[0].m_szName, sizeof aServerList[0].m_szName);
    TestRegistryReset();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    // Stores as the store itself writes them: the options, the user settings and a
    // character's settings.
    ConfigHome();
    TestRegistryReset();
    unlink((ConfigHome() + "/orvane/registry").c_str());
    for (const char* name : kDwords)
        RegWriteDword(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, name, 1, 4);
    char user[21] = "account"; // written as its whole field, as the client writes it
    RegWriteString(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, "User", user, sizeof user);
    snprintf(aServerList[0].m_szName, sizeof aServerList[0].m_szName, "Orvane Demo");
    snprintf(aCharacterSlots[0].m_szName, sizeof aCharacterSlots[0].m_szName, "\xA4\xA4\x5C");
    iServerIndex = 0;
    iCharIndex = 0;
    snprintf(szSecretIDList[0], sizeof szSecretIDList[0], "friend");
    CharSettingsSave();
    FILE* f = fopen((ConfigHome() + "/orvane/registry").c_str(), "rb");
    std::string store;
    if (f) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            store.append(buf, n);
        fclose(f);
    }
    TestRegistryReset();
    return {store, "Orvane Demo\n" + store,
            "orvane-registry 1\nkey \"Software\\Brox\\Orvane\"\nvalue 1 \"User\" 6162%00\nend\n"};
}
