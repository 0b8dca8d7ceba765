// The profile strings of any "IPData.ini": the login servers' addresses and ports read as
// the configuration reads them (into 64-byte buffers, the port through atoi), and the same
// keys into buffers of every small size.
#include "tests/fuzz/fuzz.h"

#include "platform/win.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::ScratchPath("ini");
    fuzz::WriteScratch(path, data, size);
    for (int k = 1; k <= 3; ++k) {
        char section[32];
        snprintf(section, sizeof section, "LoginServer%d", k);
        char text[64];
        GetPrivateProfileStringA(section, "ServerIP", nullptr, text, sizeof text, path);
        if (GetPrivateProfileStringA(section, "ServerPort", nullptr, text, sizeof text, path) > 0)
            (void)atoi(text);
        for (DWORD n = 0; n < 4; ++n)
            GetPrivateProfileStringA(section, "ServerIP", "default", text, n, path);
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    return {"[LoginServer1]\r\nServerIP=127.0.0.1\r\nServerPort=29001\r\n"
            "[LoginServer2]\r\nServerIP=127.0.0.1\r\nServerPort=29002\r\n"
            "[LoginServer3]\r\nServerIP=127.0.0.1\r\nServerPort=29003\r\n",
            "  [ loginserver2 ]  \nserverip = 10.0.0.2 ; comment\n[LoginServer3]\nServerPort=\n",
            "[LoginServer1]\nServerIP=" + std::string(300, '9') + "\n"};
}
