// What the data-table targets share: a game folder of their own as the current directory
// (removed at exit) with the skill work table, and the input's two readings.
#pragma once

#include "tests/fuzz/fuzz.h"
#include "tools/demodata/data_table_writer.h"

#include "shell/gameinit.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string& DataFolder() {
    static std::string folder;
    return folder;
}

// Makes the folder, its "Data" folder and the skill work table on the first call, and
// enters the folder.
inline void DataFolderEnter() {
    if (DataFolder().empty()) {
        DataFolder() = ScratchPath("data");
        std::error_code ec;
        std::filesystem::create_directories(DataFolder() + "/Data", ec);
        atexit([] {
            std::error_code e;
            std::filesystem::remove_all(DataFolder(), e);
        });
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", DataFolder().c_str());
        if (!pSkillData)
            pSkillData = static_cast<SkillDataRecord*>(GlobalAlloc(GMEM_FIXED, kSkillDataBytes));
    }
    SetCurrentDirectoryA(DataFolder().c_str());
}

inline void DataFileWrite(const char* name, const std::string& bytes) {
    const std::string path = DataFolder() + "/Data/" + name;
    WriteScratch(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The file a target writes for an input: its first byte chooses whether the rest is a text
// to pack as one zlib stream (even) or the packed file itself (odd).
inline std::string DataFileBytes(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    return data[0] % 2 ? rest : DataTablePack(rest);
}

// The input that DataFileBytes turns into the text packed, or into the packed file given.
inline std::string DataSeed(const std::string& text, bool packText) {
    return packText ? std::string(1, '\0') + text : std::string(1, '\1') + DataTablePack(text);
}

} // namespace fuzz
