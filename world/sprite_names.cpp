// The static name tables of the sprite sets: which texture and set file each monster type,
// body set, head, tail, weapon and skill effect is drawn from, and the head and tail colour
// shifts. Sparse tables are listed row by row as the data gives them and expanded once, at
// compile time, into their full size.
#include "world/sprite_set.h"

#include <initializer_list>

namespace {

// Taking the array by reference fixes its size at compile time, so a plain pointer cannot be
// passed as the target by mistake.
constexpr void NameCopy(char (&to)[kSpriteSetNameBytes], const char* from) {
    int i = 0;
    // At most kSpriteSetNameBytes - 1 characters are copied, which leaves room for a terminator; a
    // longer name is cut.
    for (; from[i] && i < kSpriteSetNameBytes - 1; ++i)
        to[i] = from[i];
    // The rest is filled with zeros, which ends the string and also clears whatever a longer
    // earlier name left there.
    for (; i < kSpriteSetNameBytes; ++i)
        to[i] = 0;
}

// The 112 monster types that have pictures: type, texture, set (the texture's name where the
// row has no set of its own).
struct MonsterRow {
    // The type is the row's index in aMonsters, so it must stay below kMonsterSets.
    int type;
    // Texture file name without folder or extension; the loader adds Char and the configured
    // extension.
    const char* tex;
    // Set file name without folder or extension; the loader adds Data and .cd9.
    const char* data;
};
// Recoloured monsters pair their own texture with another type's frames: type 1 draws
// M_GrayPheasant with the M_Pheasant set. Such a texture must keep the layout of the set it
// borrows. Gaps in the numbers are types without pictures, and the order of the rows has no effect
// on the result.
constexpr MonsterRow kMonsterRows[] = {
    {0, "M_Pheasant", "M_Pheasant"},
    {1, "M_GrayPheasant", "M_Pheasant"},
    {2, "M_PheasantKing", "M_PheasantKing"},
    {3, "M_GoldPheasant", "M_Pheasant"},
    {5, "M_Rabbit", "M_Rabbit"},
    {6, "M_SavageRabbit", "M_SavageRabbit"},
    {7, "M_RedRabbit", "M_Rabbit"},
    {8, "M_RabbitKing", "M_RabbitKing"},
    {9, "M_RogueRabbit", "M_RogueRabbit"},
    {15, "M_Vixen", "M_Vixen"},
    {16, "M_Fox", "M_Fox"},
    {17, "M_Fox", "M_Fox"},
    {18, "M_GrayFox", "M_Fox"},
    {19, "M_WhiteFox", "M_WhiteFox"},
    {30, "M_Bear", "M_Bear"},
    {31, "M_Bear", "M_Bear"},
    {32, "M_BearKing", "M_BearKing"},
    {33, "M_BearKing", "M_BearKing"},
    {40, "M_HarpyEgg", "M_HarpyEgg"},
    {41, "M_HarpyBaby", "M_HarpyBaby"},
    {42, "M_HarpyBaby2", "M_HarpyBaby2"},
    {44, "M_HarpyKing", "M_HarpyKing"},
    {55, "M_Dragon", "M_Dragon"},
    {56, "M_PoisonDragon", "M_Dragon"},
    {57, "M_IceDragon", "M_IceDragon"},
    {58, "M_DragonKing", "M_DragonKing"},
    {60, "M_Boar", "M_Boar"},
    {61, "M_WatermelonBoar", "M_Boar"},
    {62, "M_CoffeeBoar", "M_Boar"},
    {64, "M_BoarKing", "M_BoarKing"},
    {65, "M_OrangeRabbit", "M_Rabbit"},
    {100, "M_Goblin", "M_Goblin"},
    {101, "M_GoblinBrave", "M_GoblinBrave"},
    {102, "M_GoblinLeader", "M_GoblinLeader"},
    {104, "M_GoldGoblin", "M_Goblin"},
    {105, "M_GoblinThrower", "M_GoblinThrower"},
    {106, "M_GoblinAxe", "M_GoblinAxe"},
    {107, "M_GoblinAxeHero", "M_GoblinAxeHero"},
    {108, "M_GoblinChieftain", "M_GoblinChieftain"},
    {109, "M_GoblinMage", "M_GoblinMage"},
    {115, "M_RobberFemale", "M_RobberFemale"},
    {116, "M_RobberFemaleDark", "M_RobberFemale"},
    {117, "M_RobberFemaleBlue", "M_RobberFemale"},
    {120, "M_Orc", "M_Orc"},
    {121, "M_YellowOrc", "M_Orc"},
    {122, "M_OrcHero", "M_OrcHero"},
    {130, "M_Troll", "M_Troll"},
    {131, "M_Ogre", "M_Ogre"},
    {140, "M_PurpleGoblin", "M_Goblin"},
    {141, "M_DarkHuman", "M_DarkHuman"},
    {142, "M_DarkOrc", "M_DarkOrc"},
    {143, "M_DarkFairy", "M_DarkFairy"},
    {144, "M_DarkDwarf", "M_DarkDwarf"},
    {199, "M_OrcLord", "M_OrcLord"},
    {200, "M_YellowSlime", "M_Slime"},
    {201, "M_GreenSlime", "M_Slime"},
    {202, "M_BlueSlime", "M_Slime"},
    {203, "M_BlueSlime", "M_Slime"},
    {204, "M_KingSlime", "M_KingSlime"},
    {205, "M_Shauyogi", "M_Shauyogi"},
    {206, "M_ShauyogiRed", "M_Shauyogi"},
    {207, "M_NiShauyogi", "M_NiShauyogi"},
    {208, "M_NiShauyogiRed", "M_NiShauyogi"},
    {210, "M_AngelSlime", "M_AngelSlime"},
    {211, "M_DarkSlime", "M_DarkSlime"},
    {213, "M_GrandSlime", "M_GrandSlime"},
    {214, "M_SlimeLaLa", "M_SlimeLaLa"},
    {215, "M_StoneGolem", "M_Golem"},
    {216, "M_HardGolem", "M_HardGolem"},
    {217, "M_GoldenGolem", "M_GoldenGolem"},
    {218, "M_ArcGolem", "M_ArcGolem"},
    {219, "M_MetalGolem", "M_Golem"},
    {220, "M_Crab", "M_Crab"},
    {221, "M_SojournCrab", "M_SojournCrab"},
    {225, "M_ArcWillow", "M_ArcWillow"},
    {229, "M_ArcWillowKing", "M_ArcWillowKing"},
    {230, "M_WindElement_A", "M_WindElement_A"},
    {231, "M_WindElement_B", "M_WindElement_B"},
    {232, "M_WindElement_C", "M_WindElement_B"},
    {233, "M_WindElement_King", "M_WindElement_King"},
    {235, "M_Choka", "M_Choka"},
    {236, "M_FlameChoka", "M_FlameChoka"},
    {237, "M_IceChoka", "M_IceChoka"},
    {238, "M_EvilChoka", "M_EvilChoka"},
    {239, "M_SantaChoka", "M_IceChoka"},
    {240, "M_Crystal1", "M_Crystal1"},
    {241, "M_Crystal2", "M_Crystal2"},
    {242, "M_Crystal3", "M_Crystal3"},
    {243, "M_Crystal4", "M_Crystal4"},
    {299, "M_WaterSprite", "M_WaterSprite"},
    {305, "M_BlackZombie", "M_Zombie"},
    {306, "M_GreenZombie", "M_Zombie"},
    {307, "M_Zombie_A", "M_Zombie_A"},
    {308, "M_Zombie_B", "M_Zombie_B"},
    {309, "M_Zombie_C", "M_Zombie_C"},
    {310, "M_Ghost_A", "M_Ghost_A"},
    {311, "M_Ghost_B", "M_Ghost_A"},
    {312, "M_Ghost_C", "M_Ghost_A"},
    {313, "M_Ghost_C", "M_Ghost_D"},
    {315, "M_Skeleton_A", "M_Skeleton"},
    {316, "M_Skeleton_B", "M_Skeleton"},
    {317, "M_Skeleton_C", "M_Skeleton"},
    {318, "M_Skeleton_D", "M_Skeleton"},
    {325, "M_TriFiend", "M_TriFiend"},
    {326, "M_BallFiend", "M_BallFiend"},
    {327, "M_ElfishFiend", "M_ElfishFiend"},
    {329, "M_KingFiend", "M_KingFiend"},
    {330, "M_Nightmare", "M_Nightmare"},
    {335, "M_Demon1", "M_Demon1"},
    {336, "M_Demon2", "M_Demon2"},
    {337, "M_Demon3", "M_Demon3"},
    {399, "M_Ifreit", "M_Ifreit"},
};

// The table starts zeroed, so a type without a row, such as 4, has two empty names.
// MonsterSpriteSetLoad then gives it the default size and loads no file. If a type were listed
// twice, the later row would win, as NameCopy rewrites the whole name.
constexpr std::array<MonsterRecord, kMonsterSets> MonstersBuild() {
    std::array<MonsterRecord, kMonsterSets> table{};
    for (const MonsterRow& row : kMonsterRows) {
        NameCopy(table[row.type].m_szTex, row.tex);
        NameCopy(table[row.type].m_szData, row.data);
    }
    return table;
}

// One filled place of a sparse name table: the index and the string literal to put there.
struct NameRow {
    int row;
    const char* name;
};
// The size cannot be worked out from the rows, so the caller names it, as in
// NamesBuild<kHeadSets>.
template <size_t N>
constexpr std::array<const char*, N> NamesBuild(std::initializer_list<NameRow> rows) {
    std::array<const char*, N> table{};
    // Value initialisation leaves null pointers, and the loaders read the first character of a
    // name without a null check. Every place therefore gets an empty string before the listed rows
    // are put in.
    for (const char*& name : table)
        name = "";
    for (const NameRow& r : rows)
        table[r.row] = r.name;
    return table;
}

// The row is the head number that HeadSpriteSetLoad receives. The numbers have gaps, for example
// from 2 to 10, and the places between them stay empty.
constexpr std::initializer_list<NameRow> kHeadRows = {
    {0, "HeadMale1"},       {1, "HeadMale2"},     {2, "HeadMale3"},
    {10, "HeadFemale1"},    {11, "HeadFemale2"},  {12, "HeadFemale3"},
    {40, "HeadDwarfMale1"}, {80, "HeadOrcMale1"}, {90, "HeadOrcFemale1"},
};
// Row 11 matches head 11, HeadFemale2. A tail is found by its head's number, so a new tail must
// use the row of the head it belongs to.
constexpr std::initializer_list<NameRow> kTailRows = {{11, "TailFemale2"}};

// Links a skill to its effect set. The two numbers index different arrays: the skill finds this
// record, the set finds the loaded texture and frames.
struct EffectRow {
    int skill;
    int set;
    const char* tex;
};
// The sets run from 1 to 20 without gaps, and set 0 is not used. Skill 55 must keep set 13,
// because the loader and the chain effect both have that number as a constant for the particle
// page. Changing it here alone would leave the bolts without their picture.
constexpr EffectRow kEffectRows[] = {
    {18, 1, "E_HolyLight"},       {20, 2, "E_Heal"},          {42, 3, "E_IceRain"},
    {44, 4, "E_IceShock"},        {45, 5, "E_IceStorm"},      {47, 6, "E_FireStorm"},
    {48, 7, "E_Explode"},         {49, 8, "E_FlameStrike"},   {51, 9, "E_ThunderBall"},
    {52, 10, "E_ThunderDust"},    {53, 11, "E_ThunderShock"}, {54, 12, "E_ThunderAngry"},
    {55, 13, "E_ChainLightning"}, {56, 14, "E_PoisonStick"},  {57, 15, "E_PoisonCloud"},
    {58, 16, "E_Curse"},          {59, 17, "E_MindExplode"},  {60, 18, "E_DemonAngry"},
    {99, 19, "E_Login"},          {100, 20, "E_LogOut"},
};

constexpr std::array<SkillEffectSetRecord, kSkillIds> EffectSetsBuild() {
    std::array<SkillEffectSetRecord, kSkillIds> table{};
    // Zero would count as a valid set number, since EffectSpriteSetLoad refuses only negative
    // ones. Skills without a row are therefore marked -1 first, and their names stay empty.
    for (SkillEffectSetRecord& r : table)
        r.m_iSet = -1;
    // Both fields of a skill are written together, so a record with a set number also has a
    // texture name.
    for (const EffectRow& row : kEffectRows) {
        table[row.skill].m_iSet = row.set;
        NameCopy(table[row.skill].m_szTex, row.tex);
    }
    return table;
}

using ColorTable = std::array<std::array<ColorOffset, kHeadColors>, kHeadSets>;
// The shifts of one head or tail for the colours after the first. Colour 0 is not listed because
// its shift is zero.
struct ColorRow {
    int head;
    ColorOffset colour[kHeadColors - 1]; // colours 1..4
};
// Colour c comes from place c - 1 of the row: for head 11, colour 2 reads colour[1], which is {0,
// 192}. Colour 0 and heads without a row keep the zeros the table starts with.
constexpr ColorTable ColorsBuild(std::initializer_list<ColorRow> rows) {
    ColorTable table{};
    for (const ColorRow& r : rows)
        for (int c = 1; c < kHeadColors; ++c)
            table[r.head][c] = r.colour[c - 1];
    return table;
}

} // namespace

// Indexed directly by monster type; callers check the range first, as MonsterSpriteSetLoad does.
const std::array<MonsterRecord, kMonsterSets> aMonsters = MonstersBuild();

// Indexed by body set. Sets 18 and 19 name the same files, as do 20 and 21, and 22 and 23, yet
// each set has its own texture slot and pointers. Unused places hold an empty string and not null,
// because BodySpriteSetLoad reads the first character.
const char* const aBodyNames[kBodySets] = {
    "",
    "BodyMale1",
    "BodyMale2",
    "BodyMale3",
    "BodyMale4",
    "BodyMale5",
    "BodyMale6",
    "BodyFemale1",
    "BodyFemale2",
    "BodyFemale3",
    "BodyFemale4",
    "BodyFemale5",
    "BodyFemale6",
    "BodyFairyFemale1",
    "BodyFairyFemale2",
    "BodyFairyFemale3",
    "BodyFairyFemale4",
    "BodyFairyFemale5",
    "BodyDwarfMale1",
    "BodyDwarfMale1",
    "BodyOrcMale1",
    "BodyOrcMale1",
    "BodyOrcFemale1",
    "BodyOrcFemale1",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Two lists in one array. Places 0 to 31 follow the body sets and name set files; 13 to 17 are
// empty, so those bodies load no weapon set. Places 32 to 40 name textures, one for each weapon
// class: the bow, class 7, is at 38. Inserting a name in the first part would shift every class.
const char* const aWeaponNames[kWeaponNames] = {
    "",
    "WeaponMale1",
    "WeaponMale2",
    "WeaponMale3",
    "WeaponMale4",
    "WeaponMale5",
    "WeaponMale6",
    "WeaponFemale1",
    "WeaponFemale2",
    "WeaponFemale3",
    "WeaponFemale4",
    "WeaponFemale5",
    "WeaponFemale6",
    "",
    "",
    "",
    "",
    "",
    "WeaponDwarfMale1",
    "WeaponDwarfMale1",
    "WeaponOrcMale1",
    "WeaponOrcMale1",
    "WeaponOrcFemale1",
    "WeaponOrcFemale1",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    // The textures of weapon classes 1..9.
    "WeaponDagger",
    "WeaponSword",
    "Weapon2Sword",
    "WeaponAxe",
    "WeaponHammer",
    "WeaponWand",
    "WeaponBow",
    "WeaponMachineSword",
    "WeaponMachineBow",
};

// Textures and set files have separate tables, though both are built from the same rows, so a
// head's texture and set file share one name and differ in folder and extension.
const std::array<const char*, kHeadSets> aHeadTexNames = NamesBuild<kHeadSets>(kHeadRows);
const std::array<const char*, kHeadSets> aHeadNames = NamesBuild<kHeadSets>(kHeadRows);
// Built from the single tail row, so head 11 gets TailFemale2 and the other places hold empty
// strings.
const std::array<const char*, kTailSets> aTailTexNames = NamesBuild<kTailSets>(kTailRows);
const std::array<const char*, kTailSets> aTailNames = NamesBuild<kTailSets>(kTailRows);

// Indexed by skill, not by set; entries with -1 have no pictures to load.
const std::array<SkillEffectSetRecord, kSkillIds> aSkillEffectSets = EffectSetsBuild();

// Within a row the second number usually grows by a fixed step: head 0 goes 97, 194, 291, 388. For
// heads 1, 2, 10 and 12 the later colours change the first number and start the second again at 0:
// head 2 goes {0, 160}, {0, 320}, {256, 0}, {256, 160}. These numbers belong to the layout of each
// head's texture and must change with it.
const ColorTable aHeadColorOffsets = ColorsBuild({
    {0, {{0, 97}, {0, 194}, {0, 291}, {0, 388}}},
    {1, {{0, 127}, {0, 254}, {0, 381}, {247, 0}}},
    {2, {{0, 160}, {0, 320}, {256, 0}, {256, 160}}},
    {10, {{0, 106}, {0, 212}, {0, 318}, {252, 0}}},
    {11, {{0, 96}, {0, 192}, {0, 288}, {0, 384}}},
    {12, {{0, 138}, {0, 276}, {253, 0}, {253, 138}}},
    {40, {{0, 90}, {0, 180}, {0, 270}, {0, 360}}},
    {80, {{0, 95}, {0, 190}, {0, 285}, {0, 380}}},
    {90, {{0, 68}, {0, 136}, {0, 204}, {0, 272}}},
});
// The one tail steps by 191 for each colour, so colour 3 is {0, 573}. Its row number is the
// head's, as in the tail name tables.
const ColorTable aTailColorOffsets = ColorsBuild({
    {11, {{0, 191}, {0, 382}, {0, 573}, {0, 764}}},
});

static_assert(sizeof aBodyNames / sizeof aBodyNames[0] == kBodySets);
static_assert(sizeof aWeaponNames / sizeof aWeaponNames[0] == kWeaponNames);
