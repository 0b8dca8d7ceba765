// Item, skill and dialogue data files for the tests and the demo data.
#include "tools/demodata/data_table_writer.h"

#include "tools/demodata/zlib_stream.h"

#include <cstring>

// Fields go out as they stand and in the caller's order, so a tab or LF inside a name would split
// its line.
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

// The closing # rather than a line end marks off a record, which lets its text hold CR LF; a #
// within the text would look like that mark.
std::string RecordsText(const std::vector<NumberedText>& records) {
    std::string out;
    for (const NumberedText& r : records)
        out += std::to_string(r.index) + "\t" + r.text + "#\r\n";
    return out;
}

std::string DataTablePack(const std::string& text) {
    return ZlibCompress(text);
}

std::string SkillDataBytes(const std::vector<SkillCosts>& skills) {
    std::vector<SkillDataRecord> records(kSkills);
    memset(records.data(), 0, records.size() * sizeof(SkillDataRecord));
    for (const SkillCosts& s : skills) {
        // An index outside the table is dropped without notice; a skill listed twice keeps its
        // last costs.
        if (s.skill < 0 || s.skill >= kSkills) continue;
        SkillDataRecord& r = records[s.skill];
        memcpy(r.m_wHpCost, s.hp, sizeof r.m_wHpCost);
        memcpy(r.m_wMpCost, s.mp, sizeof r.m_wMpCost);
        memcpy(r.m_wStCost, s.st, sizeof r.m_wStCost);
    }
    // The length is passed explicitly because the records hold zero bytes, which would otherwise
    // end the string early.
    return std::string(reinterpret_cast<const char*>(records.data()),
                       records.size() * sizeof(SkillDataRecord));
}
