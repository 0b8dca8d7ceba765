// Writes the demo data directory: the message table, the login-server list, the version
// file and the textures.
#include "tools/demodata/demodata.h"
#include "tools/demodata/demo_map_grid.h"
#include "tools/demodata/demo_maps.h"
#include "tools/demodata/demo_world.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The client keeps at most 1023 lines and reads at most 32768 bytes of the message file;
// anything past that would silently vanish, so the writer refuses it instead.
constexpr int kMessageLinesMax = 1023;
constexpr size_t kMessageBytesMax = 32768;

std::string gError;

bool Fail(const std::string& what) {
    gError = what;
    return false;
}

bool FileWrite(const fs::path& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return Fail("cannot create " + path.string() + ": " + strerror(errno));
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (!ok) return Fail("cannot write " + path.string());
    return true;
}

// Every line from 1 up to the highest one in the table, each ended by CR LF; lines the table
// does not hold stay empty so that the numbering holds.
bool MessageFileBuild(std::string* out) {
    int last = 0;
    for (size_t i = 0; i < kDemoMessageLineCount; ++i) {
        const DemoMessageLine& m = kDemoMessageLines[i];
        if (m.line <= last || m.line > kMessageLinesMax)
            return Fail("message table: line " + std::to_string(m.line) + " is out of order");
        if (strpbrk(m.text, "\r\n"))
            return Fail("message table: line " + std::to_string(m.line) + " holds a line end");
        last = m.line;
    }
    out->clear();
    size_t next = 0;
    for (int n = 1; n <= last; ++n) {
        if (next < kDemoMessageLineCount && kDemoMessageLines[next].line == n)
            *out += kDemoMessageLines[next++].text;
        *out += "\r\n";
    }
    if (out->size() > kMessageBytesMax)
        return Fail("message table: " + std::to_string(out->size()) + " bytes, more than " +
                    std::to_string(kMessageBytesMax));
    return true;
}

std::string IpDataBuild() {
    std::string out;
    for (int k = 0; k < 3; ++k) {
        out += "[LoginServer" + std::to_string(k + 1) + "]\r\n";
        out += std::string("ServerIP=") + kDemoLoginServerIP + "\r\n";
        out += "ServerPort=" + std::to_string(kDemoLoginServerPort[k]) + "\r\n";
        if (k < 2) out += "\r\n";
    }
    return out;
}

std::string PatchVersionBuild() {
    return std::string{static_cast<char>(kDemoVersion[0]), static_cast<char>(kDemoVersion[1]),
                       static_cast<char>(kDemoVersion[2]), 0};
}

bool FolderMake(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Fail("cannot create the folder " + path.string() + ": " + ec.message());
    if (!fs::is_directory(path, ec)) return Fail(path.string() + " is not a folder");
    return true;
}

} // namespace

bool DemoDataWrite(const char* dir) {
    gError.clear();
    if (!dir || !*dir) return Fail("no folder given");
    const fs::path root(dir);
    std::string messages;
    if (!MessageFileBuild(&messages)) return false;
    if (!FolderMake(root) || !FolderMake(root / "Data") || !FolderMake(root / "Texture"))
        return false;
    if (!FileWrite(root / "Data" / "Message.txt", messages) ||
        !FileWrite(root / "IPData.ini", IpDataBuild()) ||
        !FileWrite(root / "Patch.ver", PatchVersionBuild()))
        return false;
    for (size_t i = 0; i < kDemoTextureCount; ++i) {
        std::string bytes;
        const std::string name = kDemoTextures[i].name;
        if (!DemoTextureBuild(kDemoTextures[i].name, &bytes))
            return Fail("cannot build the texture " + name);
        if (!FileWrite(root / "Texture" / (name + ".txb"), bytes)) return false;
    }
    std::string mapError;
    if (!FolderMake(root / "Map") || !FolderMake(root / "Map" / "Textures")) return false;
    if (!DemoMapsWrite(root.string(), &mapError)) return Fail(mapError);
    std::string worldError; // the sprite sets, their textures and the data tables
    if (!DemoSpritesWrite(dir, &worldError) || !DemoTablesWrite(dir, &worldError))
        return Fail(worldError);
    if (!DemoSkillEffectsWrite(dir, &worldError)) return Fail(worldError);
    if (!DemoMapGridsWrite(root.string(), &mapError)) return Fail(mapError);
    return true;
}

const char* DemoDataError() {
    return gError.c_str();
}
