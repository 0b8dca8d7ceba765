// Item, skill and dialogue data files for the tests and the demo data.
#include "tools/demodata/data_table_writer.h"

#include <zlib.h>

#include <cstring>

std::string ItemNamesText(const std::vector<ItemNameLine>& lines) {
    std::string out;
    for (const ItemNameLine& l : lines)
        out += std::to_string(l.index) + "\t" + l.shortName + "\t" + l.longName + "\n";
    return out;
}

std::string SkillNamesText(const std::vector<NumberedText>& lines) {
    std::string out;
    for (const NumberedText& l : lines)
        out += std::to_string(l.index) + "\t" + l.text + "\n";
    return out;
}

std::string RecordsText(const std::vector<NumberedText>& records) {
    std::string out;
    for (const NumberedText& r : records)
        out += std::to_string(r.index) + "\t" + r.text + "#\r\n";
    return out;
}

std::string DataTablePack(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  9) != Z_OK)
        return {};
    packed.resize(size);
    return packed;
}

std::string SkillDataBytes(const std::vector<SkillCosts>& skills) {
    std::vector<SkillDataRecord> records(kSkills);
    memset(records.data(), 0, records.size() * sizeof(SkillDataRecord));
    for (const SkillCosts& s : skills) {
        if (s.skill < 0 || s.skill >= kSkills) continue;
        SkillDataRecord& r = records[s.skill];
        memcpy(r.m_wHpCost, s.hp, sizeof r.m_wHpCost);
        memcpy(r.m_wMpCost, s.mp, sizeof r.m_wMpCost);
        memcpy(r.m_wStCost, s.st, sizeof r.m_wStCost);
    }
    return std::string(reinterpret_cast<const char*>(records.data()),
                       records.size() * sizeof(SkillDataRecord));
}
