// The writer of the item, skill and dialogue data files, shared by the tests and the demo
// data: the texts in the layouts world/data_tables.h reads, each packed as one zlib stream,
// and the raw "Skill.dat".
#pragma once

#include "world/data_tables.h"

#include <string>
#include <vector>

struct ItemNameLine {
    int index;
    std::string shortName, longName; // Big5
};
struct NumberedText {
    int index;
    std::string text; // Big5; may hold CR LF
};
struct SkillCosts {
    int skill; // 0..127
    WORD hp[kSkillLevels], mp[kSkillLevels], st[kSkillLevels];
};

// "Item.ctn": "index\tshort\tlong" lines, each ended by LF.
std::string ItemNamesText(const std::vector<ItemNameLine>& lines);
// "Skill.ctn": "index\tname" lines, each ended by LF.
std::string SkillNamesText(const std::vector<NumberedText>& lines);
// "ItemDesc.cat", "SkillDesc.cat" and "NPCClientData.cat": "index\ttext#" records, each
// followed by CR LF.
std::string RecordsText(const std::vector<NumberedText>& records);
// One zlib stream of the bytes (a packed data file), or "" when zlib fails.
std::string DataTablePack(const std::string& text);
// "Skill.dat": 128 records of 456 bytes, zero but for the costs given.
std::string SkillDataBytes(const std::vector<SkillCosts>& skills);
