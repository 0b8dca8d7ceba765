// The item, skill and dialogue data tables read once at game initialisation from "Data\":
// names and descriptions of items and skills (zlib text files), the skills' costs per level
// ("Skill.dat", raw) and the non-player characters' dialogue texts (zlib text, kept).
//
// Text formats after inflating (Big5):
// - "Item.ctn": LF-separated lines "index\tshort name\tlong name"; "Skill.ctn": "index\tname".
//   Names end at their first space, CR or LF.
// - "ItemDesc.cat", "SkillDesc.cat": records "index\ttext#\r\n"; the text may span lines.
// - "NPCClientData.cat": records "index\ttext#"; a CR LF after the "#" is allowed and
//   skipped (our data writes one, as the description files have).
#pragma once

#include "platform/win.h"

#include <cstdint>

constexpr int kItems = 10000;
constexpr int kSkills = 128;
constexpr int kNpcTexts = 4096;
constexpr int kItemShortNameBytes = 13;
constexpr int kItemNameBytes = 25;
constexpr int kSkillNameBytes = 25;
constexpr int kDescBytes = 2048;
constexpr size_t kDataTextBlockBytes = 2 * 1024 * 1024; // the most a text file inflates to
constexpr int kSkillLevels = 20;

extern char aItemShortNames[kItems][kItemShortNameBytes];
extern char aItemNames[kItems][kItemNameBytes];
extern char aItemDescs[kItems][kDescBytes];
extern char aSkillNames[kSkills][kSkillNameBytes];
extern char aSkillDescs[kSkills][kDescBytes];

// One skill of "Skill.dat" (128 of them back to back); the client reads only the costs.
struct SkillDataRecord {
    BYTE m_byHead[96];
    WORD m_wHpCost[kSkillLevels]; // at skill levels 1..20
    WORD m_wMpCost[kSkillLevels];
    WORD m_wStCost[kSkillLevels];
    BYTE m_byRest[240];
};
static_assert(sizeof(SkillDataRecord) == 456, "the file's record");
constexpr size_t kSkillDataFileBytes = kSkills * sizeof(SkillDataRecord); // 58368

// The dialogue texts: pointers into pNpcClientData (each ended by a NUL where its "#" was)
// and their lengths; null and 0 where there is no text. pNpcClientData (world.h) is a fixed
// block of kDataTextBlockBytes + 1 that stays until shutdown.
extern const char* aNpcText[kNpcTexts];
extern int32_t aNpcTextLen[kNpcTexts];
extern DWORD iNpcTextMax; // the largest text index read
// The text of an index and its length, or null (length 0) for an index outside the table, no
// text, or no dialogue data at all.
const char* NpcTextGet(int index, int* length);
// Frees pNpcClientData and forgets every text.
void NpcClientDataFree();

// 1 when all four files were read, 0 when one could not be opened, sized, mapped or
// inflated (the last logs "inflate Z_NO_FLUSH Error !"); both work blocks are freed either way.
DWORD ItemSkillTablesLoad();
// 1 when read (also for an empty file, which leaves zero costs), 0 on failure with its log
// line. A file shorter than 128 records fills what it holds; the rest stays zero.
DWORD SkillDataLoad();
// 1 when read (also for an empty file), 0 when the file cannot be read or inflated.
DWORD NpcClientDataLoad();

// How the loaders get and give back their blocks: GlobalAlloc (fixed) and GlobalFree by
// default; tests count them.
extern void* (*pfnDataBlockAlloc)(size_t bytes);
extern void (*pfnDataBlockFree)(void* block);
