// The item and skill name and description loader on any text (packed as its files, or any
// bytes taken as the packed files themselves): the line and record scans stay inside the
// inflated text and every index stays inside its table.
#include "tests/fuzz/data_table_fuzz.h"
#include "tools/demodata/data_table_writer.h"

#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DataFolderEnter();
    const std::string file = fuzz::DataFileBytes(data, size);
    for (const char* name : {"Item.ctn", "ItemDesc.cat", "Skill.ctn", "SkillDesc.cat"})
        fuzz::DataFileWrite(name, file);
    ItemSkillTablesLoad();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    const std::string lines =
        ItemNamesText({{5, "Short Name", "Long Name"},
                       {9999, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}}) +
        RecordsText({{7, "two\r\nlines"}, {127, std::string(40, 'x')}});
    return {fuzz::DataSeed(lines, true), fuzz::DataSeed(lines, false)};
}
