// The dialogue loader on any text (packed, or any bytes taken as the packed file): every
// text it keeps lies inside the kept block and ends there.
#include "tests/fuzz/data_table_fuzz.h"
#include "tools/demodata/data_table_writer.h"

#include "world/world.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DataFolderEnter();
    fuzz::DataFileWrite("NPCClientData.cat", fuzz::DataFileBytes(data, size));
    if (NpcClientDataLoad()) {
        size_t total = 0;
        for (int i = 0; i < kNpcTexts; ++i) {
            int len = 0;
            if (const char* text = NpcTextGet(i, &len)) total += strlen(text) + size_t(len);
        }
        (void)total;
    }
    NpcClientDataFree();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    const std::string records =
        RecordsText({{0, "hello"}, {4095, "last"}, {3, "two\r\nlines"}, {3, "again"}}) + "9\tend";
    return {fuzz::DataSeed(records, true), fuzz::DataSeed(records, false)};
}
