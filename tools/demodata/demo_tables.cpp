// The demo's item, skill and dialogue data files: a dozen items and skills with Big5 names
// and descriptions, a few dialogue texts and small skill costs, written with the shared data
// file writer. Texts are Big5 byte escapes (the comment beside each says what it reads); no
// name holds a space, and no text a "#", a tab or a backslash byte.
#include "tools/demodata/demo_world.h"

#include "tools/demodata/data_table_writer.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const ItemNameLine kDemoItems[] = {
    {1, "\xA4p\xAC\xF5\xC3\xC4\xA4\xF4",
     "\xA4p\xB2~\xAC\xF5\xA6\xE2\xC3\xC4\xA4\xF4"}, // small red potion / small bottle of red potion
    {2, "\xA4p\xC2\xC5\xC3\xC4\xA4\xF4",
     "\xA4p\xB2~\xC2\xC5\xA6\xE2\xC3\xC4\xA4\xF4"}, // small blue potion / small bottle of blue
                                                    // potion
    {3, "\xC4\xD1\xA5]",
     "\xB7s\xC2"
     "A\xAA\xBA\xC4\xD1\xA5]"}, // bread / fresh bread
    {4,
     "\xB5u\xBC"
     "C",
     "\xBDm\xB2\xDF\xA5\xCE\xB5u\xBC"
     "C"}, // short sword / practice short sword
    {5,
     "\xAA\xF8\xBC"
     "C",
     "\xC3M\xA4h\xAA\xF8\xBC"
     "C"}, // long sword / knight's long sword
    {6,
     "\xC2\xF9\xA4\xE2\xBC"
     "C",
     "\xA8I\xAD\xAB\xAA\xBA\xC2\xF9\xA4\xE2\xBC"
     "C"}, // two-handed sword / heavy two-handed sword
    {7, "\xA4\xE2\xA9\xF2", "\xA5\xEF\xA4\xEC\xA4\xE2\xA9\xF2"}, // hand axe / woodcutter's hand axe
    {8, "\xA4\xEC\xA7\xFA",
     "\xA8\xA3\xB2\xDF\xAAk\xAEv\xA4\xEC\xA7\xFA"}, // wooden staff / apprentice's wooden staff
    {9, "\xB5u\xA4}", "\xC2y\xA4H\xB5u\xA4}"},      // short bow / hunter's short bow
    {10,
     "\xBD"
     "b\xA5\xDA",
     "\xA4@\xAE\xB9\xA4\xEC\xBD"
     "b"},                                                    // arrows / a bundle of wooden arrows
    {11, "\xA5\xD6\xB4U", "\xACX\xB3n\xAA\xBA\xA5\xD6\xB4U"}, // leather cap / soft leather cap
    {12, "\xA5\xAC\xA6\xE7",
     "\xAE\xC8\xA6\xE6\xAA\xCC\xA5\xAC\xA6\xE7"}, // cloth tunic / traveller's cloth tunic
};

const NumberedText kDemoItemDescs[] = {
    {1, "\xAB\xEC\xB4_\xA4\xD6\xB6q\xA5\xCD\xA9R\xAD\xC8\xA1"
        "C\r\n\xAB_\xC0I\xAA\xCC\xA5\xB2\xB3\xC6\xA1"
        "C"}, // restores a little HP / every adventurer carries some
    {2, "\xAB\xEC\xB4_\xA4\xD6\xB6q\xC5]\xA4O\xA1"
        "C"}, // restores a little MP
    {3, "\xAD\xE8\xA5X\xC4l\xAA\xBA\xC4\xD1\xA5]\xA1"
        "C\r\n\xA5i\xA5H\xAB\xEC\xB4_\xC5\xE9\xA4O\xA1"
        "C"}, // fresh from the oven / restores stamina
    {4, "\xBB\xB4\xA5\xA9\xAA\xBA\xB5u\xBC"
        "C\xA1"
        "C\r\n\xBE"
        "A\xA6X\xB7s\xA4\xE2\xA8\xCF\xA5\xCE\xA1"
        "C"}, // a light short sword / good for beginners
    {5, "\xC3M\xA4h\xB7R\xA5\xCE\xAA\xBA\xAA\xF8\xBC"
        "C\xA1"
        "C"}, // the long sword knights favour
    {6, "\xBB\xDD\xADn\xC2\xF9\xA4\xE2\xA4~\xAF\xE0\xB4\xA7\xB0\xCA\xA1"
        "C"}, // takes both hands to swing
    {7, "\xA4]\xAF\xE0\xA5\xCE\xA8\xD3\xBE\xD4\xB0\xAB\xAA\xBA\xA9\xF2\xC0Y\xA1"
        "C"}, // an axe that also fights
    {8, "\xAA`\xA4J\xA4"
        "F\xB7L\xAEz\xC5]\xA4O\xAA\xBA\xA4\xEC\xA7\xFA\xA1"
        "C"}, // a staff with a faint magic in it
    {9, "\xC2y\xA4H\xB1`\xA5\xCE\xAA\xBA\xB5u\xA4}\xA1"
        "C"}, // the short bow hunters use
    {10, "\xB5u\xA4}\xA8\xCF\xA5\xCE\xAA\xBA\xBD"
         "b\xA1"
         "C"}, // arrows for the short bow
    {11, "\xABO\xC5@\xC0Y\xB3\xA1\xAA\xBA\xB4U\xA4l\xA1"
         "C"}, // a cap that protects the head
    {12, "\xBB\xB4\xABK\xAA\xBA\xA6\xE7\xAA"
         "A\xA1"
         "C\r\n\xBE"
         "A\xA6X\xAA\xF8\xB3~\xAE\xC8\xA6\xE6\xA1"
         "C"}, // light clothes / good for long journeys
};

const NumberedText kDemoSkills[] = {
    {1, "\xAD\xAB\xC0\xBB"},   // heavy strike
    {2, "\xAAv\xC0\xF8\xB3N"}, // heal
    {3, "\xA4\xF5\xB2y\xB3N"}, // fireball
    {4, "\xA6"
        "B\xAD\xE1\xB3N"}, // freeze
    {5, "\xB9p\xC0\xBB"},  // thunder strike
    {6, "\xAF"
        "e\xAD\xB7\xA8"
        "B"},             // swift step
    {7, "\xA6u\xC5@"},    // guard
    {8, "\xB3s\xAEg"},    // rapid shot
    {9, "\xACr\xA8\xEB"}, // poison sting
    {10, "\xB6"
         "A\xA9G"},             // curse
    {11, "\xAF\xAC\xBA\xD6"},   // blessing
    {12, "\xA6^\xAB\xB0\xB3N"}, // recall
};

const NumberedText kDemoSkillDescs[] = {
    {1, "\xA5\xCE\xA4O\xA7\xF0\xC0\xBB\xA4@\xAD\xD3\xBC\xC4\xA4H\xA1"
        "C"}, // strikes one enemy hard
    {2, "\xAB\xEC\xB4_\xA4@\xA6W\xA6P\xA6\xF1\xAA\xBA\xA5\xCD\xA9R\xAD\xC8\xA1"
        "C\r\n\xB5\xA5\xAF\xC5\xB6V\xB0\xAA\xAB\xEC\xB4_\xB6V\xA6h\xA1"
        "C"}, // restores a companion's HP / more at higher levels
    {3, "\xA6V\xBC\xC4\xA4H\xB5o\xAEg\xA4\xF5\xB2y\xA1"
        "C"}, // throws a fireball at an enemy
    {4, "\xA8\xCF\xBC\xC4\xA4H\xAD\xE1\xB5\xB2\xA1"
        "C"}, // freezes an enemy
    {5, "\xA5l\xB3\xEA\xB9p\xB9q\xA5\xB4\xC0\xBB\xBC\xC4\xA4H\xA1"
        "C"}, // calls lightning on an enemy
    {6, "\xBC\xC8\xAE\xC9\xB4\xA3\xA4\xC9\xB2\xBE\xB0\xCA\xB3t\xAB\xD7\xA1"
        "C"}, // moves faster for a while
    {7, "\xB4\xA3\xA4\xC9\xA8\xBE\xBFm\xA4O\xA1"
        "C"}, // raises defence
    {8, "\xB3s\xC4\xF2\xAEg\xA5X\xA6h\xA4\xE4\xBD"
        "b\xA1"
        "C"}, // shoots several arrows in a row
    {9, "\xA8\xCF\xBC\xC4\xA4H\xA4\xA4\xACr\xA1"
        "C"}, // poisons an enemy
    {10, "\xAD\xB0\xA7"
         "C\xBC\xC4\xA4H\xAA\xBA\xAF\xE0\xA4O\xA1"
         "C"}, // weakens an enemy
    {11, "\xB4\xA3\xA4\xC9\xA6P\xA6\xF1\xAA\xBA\xAF\xE0\xA4O\xA1"
         "C"}, // strengthens a companion
    {12, "\xA6^\xA8\xEC\xB3\xCC\xAA\xF1\xAA\xBA\xAB\xB0\xC2\xED\xA1"
         "C"}, // returns to the nearest town
};

const NumberedText kDemoNpcTexts[] = {
    {0, "\xC5w\xAA\xEF\xA8\xD3\xA8\xEC\xB6\xF8\xA4Z\xA7\xF8\xA1I"}, // welcome to Orvane village!
    {1, "\xBB\xDD\xADn\xC3\xC4\xA4\xF4\xB6\xDC\xA1H\r\n\xA7\xDA\xB3o\xB8\xCC\xB3\xA3\xA6\xB3\xA1"
        "C"}, // need potions? / I have them all
    {2, "\xA4p\xA4\xDF\xA7\xF8\xA5~\xAA\xBA\xA5v\xB5\xDC\xA9i\xA1"
        "C"}, // beware of the slimes outside the village
    {3, "\xC4@\xA7"
        "A\xAE\xC8\xB3~\xA5\xAD\xA6w\xA1"
        "C"}, // safe travels
};

template <typename T, size_t N> std::vector<T> List(const T (&a)[N]) {
    return std::vector<T>(a, a + N);
}

// Small costs that grow with the level: HP for the fighters' skills, MP for the spells, ST
// for the archer's.
std::vector<SkillCosts> Costs() {
    std::vector<SkillCosts> out;
    for (const NumberedText& s : kDemoSkills) {
        SkillCosts c{};
        c.skill = s.index;
        for (int l = 0; l < kSkillLevels; ++l) {
            const WORD cost = static_cast<WORD>(2 + s.index + l);
            c.hp[l] = s.index == 1 ? cost : 0;
            c.mp[l] = s.index >= 2 && s.index <= 5 ? cost : 0;
            c.st[l] = s.index >= 6 ? cost : 0;
        }
        out.push_back(c);
    }
    return out;
}

bool Write(const fs::path& path, const std::string& bytes, std::string* error) {
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = fclose(f) == 0 && ok;
    if (!ok) *error = "cannot write " + path.string();
    return ok;
}

bool Packed(const fs::path& path, const std::string& text, std::string* error) {
    const std::string packed = DataTablePack(text);
    if (packed.empty()) {
        *error = "cannot pack " + path.string();
        return false;
    }
    return Write(path, packed, error);
}

} // namespace

const std::vector<std::string>& DemoTableFiles() {
    static const std::vector<std::string> files = {
        "Data/Item.ctn",      "Data/ItemDesc.cat",      "Data/Skill.ctn",
        "Data/SkillDesc.cat", "Data/NPCClientData.cat", "Data/Skill.dat",
    };
    return files;
}

std::vector<ItemNameLine> DemoItemNames() {
    return List(kDemoItems);
}
std::vector<NumberedText> DemoItemDescs() {
    return List(kDemoItemDescs);
}
std::vector<NumberedText> DemoSkillNames() {
    return List(kDemoSkills);
}
std::vector<NumberedText> DemoSkillDescs() {
    return List(kDemoSkillDescs);
}
std::vector<NumberedText> DemoNpcTexts() {
    return List(kDemoNpcTexts);
}
std::vector<SkillCosts> DemoSkillCosts() {
    return Costs();
}

bool DemoTablesWrite(const char* dir, std::string* error) {
    const fs::path data = fs::path(dir) / "Data";
    return Packed(data / "Item.ctn", ItemNamesText(DemoItemNames()), error) &&
           Packed(data / "ItemDesc.cat", RecordsText(DemoItemDescs()), error) &&
           Packed(data / "Skill.ctn", SkillNamesText(DemoSkillNames()), error) &&
           Packed(data / "SkillDesc.cat", RecordsText(DemoSkillDescs()), error) &&
           Packed(data / "NPCClientData.cat", RecordsText(DemoNpcTexts()), error) &&
           Write(data / "Skill.dat", SkillDataBytes(DemoSkillCosts()), error);
}
