// "Skill.dat" of any length and content: only what the file holds is copied.
#include "tests/fuzz/data_table_fuzz.h"
#include "tools/demodata/data_table_writer.h"

#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DataFolderEnter();
    fuzz::DataFileWrite("Skill.dat", std::string(reinterpret_cast<const char*>(data), size));
    SkillDataLoad();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    SkillCosts c{};
    c.skill = 1;
    for (WORD& v : c.mp)
        v = 7;
    const std::string whole = SkillDataBytes({c});
    return {whole.substr(0, 1000), whole.substr(0, 600)};
}
