// The item, skill and dialogue data tables: the files are copied through read-only mappings,
// the text files inflated with one zlib call each and parsed in place. Every scan is bounded
// by the inflated length, and the text block keeps a byte for its terminator, so a text that
// fills the whole block is still ended.
#include "world/data_tables.h"

#include "shell/errorlog.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "world/world.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

char aItemShortNames[kItems][kItemShortNameBytes];
char aItemNames[kItems][kItemNameBytes];
char aItemDescs[kItems][kDescBytes];
char aSkillNames[kSkills][kSkillNameBytes];
char aSkillDescs[kSkills][kDescBytes];
BYTE* pNpcClientData;
const char* aNpcText[kNpcTexts];
int32_t aNpcTextLen[kNpcTexts];
DWORD iNpcTextMax;

namespace {

void* BlockAllocFixed(size_t bytes) {
    return GlobalAlloc(GMEM_FIXED, bytes);
}
void BlockFreeFixed(void* block) {
    GlobalFree(block);
}

constexpr char kInflateError[] = "inflate Z_NO_FLUSH Error !";
constexpr size_t kTextBlockBytes = kDataTextBlockBytes + 1; // room for the terminator
constexpr int kShortNameLimit = kItemShortNameBytes - 1;    // 12: a name of 12 keeps 11
constexpr int kLongNameLimit = kItemNameBytes - 1;          // 24: a name of 24 keeps 23

template <typename T> void Release(T** block) {
    if (*block) pfnDataBlockFree(*block);
    *block = nullptr;
}

// ---- A file through a read-only mapping ----------------------------------------------------
enum class MapResult { kOk, kEmpty, kNoOpen, kNoSize, kNoMapping, kNoView };

struct MappedFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    const BYTE* view = nullptr;
    size_t size = 0;
};

void MappedFileClose(MappedFile* m) {
    if (m->view) UnmapViewOfFile(m->view);
    if (m->mapping) CloseHandle(m->mapping);
    if (m->file != INVALID_HANDLE_VALUE) CloseHandle(m->file);
    *m = MappedFile{};
}

// Opens and sizes the file and, when it is not empty, maps all of it. On anything but kOk the
// file is closed again (an empty file is closed with kEmpty).
MapResult MappedFileOpen(const char* path, MappedFile* m) {
    *m = MappedFile{};
    m->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m->file == INVALID_HANDLE_VALUE) return MapResult::kNoOpen;
    DWORD high = 0;
    const DWORD low = GetFileSize(m->file, &high);
    MapResult result = MapResult::kOk;
    if (low == INVALID_FILE_SIZE || high != 0) {
        result = MapResult::kNoSize;
    } else if (low == 0) {
        result = MapResult::kEmpty;
    } else {
        m->size = low;
        m->mapping = CreateFileMappingA(m->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (!m->mapping) {
            result = MapResult::kNoMapping;
        } else {
            m->view = static_cast<const BYTE*>(MapViewOfFile(m->mapping, FILE_MAP_READ, 0, 0, 0));
            if (!m->view) result = MapResult::kNoView;
        }
    }
    if (result != MapResult::kOk) MappedFileClose(m);
    return result;
}

// One inflate call over the whole stream into out (at most outMax bytes). Anything but the
// stream's end writes the log line.
bool TextInflate(const BYTE* in, size_t inBytes, BYTE* out, size_t outMax, size_t* outBytes) {
    z_stream z{};
    *outBytes = 0;
    if (inflateInit(&z) != Z_OK) {
        ErrorLogWrite(kInflateError);
        return false;
    }
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(inBytes);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(outMax);
    const int rc = inflate(&z, Z_NO_FLUSH);
    *outBytes = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        ErrorLogWrite(kInflateError);
        return false;
    }
    return true;
}

// ---- Parsing -------------------------------------------------------------------------------
// The decimal index at the start of a line or record (after any blanks and line ends), or -1
// when there is none or it runs past max.
int IndexRead(const char* p, size_t n, int max) {
    size_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\r' || p[i] == '\n'))
        ++i;
    if (i == n || p[i] < '0' || p[i] > '9') return -1;
    long v = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        v = v * 10 + (p[i] - '0');
        if (v > max) return -1;
    }
    return static_cast<int>(v);
}

const char* Find(const char* p, size_t n, char c) {
    return static_cast<const char*>(memchr(p, c, n));
}

// A name field: copied whole when shorter than limit, else its first limit - 1 bytes; then
// the name ends at its first space, CR or LF.
void NameStore(char* slot, size_t slotBytes, const char* field, size_t n, size_t limit) {
    memset(slot, 0, slotBytes);
    memcpy(slot, field, n < limit ? n : limit - 1);
    for (size_t i = 0; i < limit; ++i)
        if (slot[i] == ' ' || slot[i] == '\r' || slot[i] == '\n') slot[i] = 0;
}

void ItemLineParse(const char* line, size_t n) {
    const int index = IndexRead(line, n, kItems - 1);
    const char* tab = Find(line, n, '\t');
    if (index < 0 || !tab) return;
    const char* shortName = tab + 1;
    const size_t rest = n - static_cast<size_t>(shortName - line);
    const char* tab2 = Find(shortName, rest, '\t');
    const size_t shortBytes = tab2 ? static_cast<size_t>(tab2 - shortName) : rest;
    NameStore(aItemShortNames[index], kItemShortNameBytes, shortName, shortBytes, kShortNameLimit);
    if (!tab2) return;
    const char* longName = tab2 + 1;
    NameStore(aItemNames[index], kItemNameBytes, longName, n - static_cast<size_t>(longName - line),
              kLongNameLimit);
}

void SkillLineParse(const char* line, size_t n) {
    const int index = IndexRead(line, n, kSkills - 1);
    const char* tab = Find(line, n, '\t');
    if (index < 0 || !tab) return;
    const char* name = tab + 1;
    NameStore(aSkillNames[index], kSkillNameBytes, name, n - static_cast<size_t>(name - line),
              kLongNameLimit);
}

void LinesParse(const char* text, size_t len, void (*parse)(const char*, size_t)) {
    size_t pos = 0;
    while (pos < len) {
        const char* lf = Find(text + pos, len - pos, '\n');
        const size_t end = lf ? static_cast<size_t>(lf - text) : len;
        parse(text + pos, end - pos);
        pos = end + 1;
    }
}

// Records ended by "#": each is handed over with its bounds and the position of its "#".
// After a record the scan skips the CR LF that follows it.
template <typename Fn> void RecordsParse(char* text, size_t len, Fn&& record) {
    size_t pos = 0;
    while (pos < len) {
        const char* hash = Find(text + pos, len - pos, '#');
        if (!hash) break; // an unended last record is not a record
        const size_t end = static_cast<size_t>(hash - text);
        record(text + pos, end - pos);
        pos = end + 1;
        if (pos < len && text[pos] == '\r') ++pos;
        if (pos < len && text[pos] == '\n') ++pos;
    }
}

void DescsParse(char* text, size_t len, char (*table)[kDescBytes], int count) {
    RecordsParse(text, len, [&](char* rec, size_t n) {
        const int index = IndexRead(rec, n, count - 1);
        const char* tab = Find(rec, n, '\t');
        if (index < 0 || !tab) return;
        const char* body = tab + 1;
        size_t bytes = n - static_cast<size_t>(body - rec);
        if (bytes > kDescBytes - 1) bytes = kDescBytes - 1;
        memcpy(table[index], body, bytes);
        table[index][bytes] = 0;
    });
}

void NpcTextsParse(char* text, size_t len) {
    RecordsParse(text, len, [&](char* rec, size_t n) {
        rec[n] = 0; // the text ends where its "#" was
        const int index = IndexRead(rec, n, kNpcTexts - 1);
        char* tab = const_cast<char*>(Find(rec, n, '\t'));
        if (index < 0 || !tab) return;
        aNpcText[index] = tab + 1;
        aNpcTextLen[index] = static_cast<int32_t>(n - static_cast<size_t>(tab + 1 - rec));
        if (static_cast<DWORD>(index) > iNpcTextMax) iNpcTextMax = static_cast<DWORD>(index);
    });
}

void NpcTextsForget() {
    memset(aNpcText, 0, sizeof aNpcText);
    memset(aNpcTextLen, 0, sizeof aNpcTextLen);
    iNpcTextMax = 0;
}

// ---- The four compressed item and skill files ----------------------------------------------
enum class TableKind { kItemNames, kItemDescs, kSkillNames, kSkillDescs };
struct TableFile {
    const char* name;
    TableKind kind;
};
constexpr TableFile kTableFiles[] = {
    {"Item.ctn", TableKind::kItemNames},
    {"ItemDesc.cat", TableKind::kItemDescs},
    {"Skill.ctn", TableKind::kSkillNames},
    {"SkillDesc.cat", TableKind::kSkillDescs},
};

void TableParse(TableKind kind, char* text, size_t len) {
    switch (kind) {
    case TableKind::kItemNames:
        LinesParse(text, len, ItemLineParse);
        break;
    case TableKind::kItemDescs:
        DescsParse(text, len, aItemDescs, kItems);
        break;
    case TableKind::kSkillNames:
        LinesParse(text, len, SkillLineParse);
        break;
    case TableKind::kSkillDescs:
        DescsParse(text, len, aSkillDescs, kSkills);
        break;
    }
}

// One file: copied into the first block (at most its size: a longer file is cut, and its
// stream then fails to inflate), inflated into the second and parsed there.
bool TableFileRead(const TableFile& t, BYTE* packed, BYTE* text) {
    char path[MAX_PATH];
    const int n = snprintf(path, sizeof path, "%s\\Data\\%s", szCurrentDir, t.name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return false;
    memset(packed, 0, kDataTextBlockBytes);
    memset(text, 0, kTextBlockBytes);
    MappedFile m;
    if (MappedFileOpen(path, &m) != MapResult::kOk) return false;
    const size_t bytes = m.size < kDataTextBlockBytes ? m.size : kDataTextBlockBytes;
    memcpy(packed, m.view, bytes);
    MappedFileClose(&m);
    size_t len = 0;
    if (!TextInflate(packed, bytes, text, kDataTextBlockBytes, &len)) return false;
    text[len] = 0;
    TableParse(t.kind, reinterpret_cast<char*>(text), len);
    return true;
}

} // namespace

void* (*pfnDataBlockAlloc)(size_t bytes) = BlockAllocFixed;
void (*pfnDataBlockFree)(void* block) = BlockFreeFixed;

DWORD ItemSkillTablesLoad() {
    BYTE* packed = static_cast<BYTE*>(pfnDataBlockAlloc(kDataTextBlockBytes));
    BYTE* text = static_cast<BYTE*>(pfnDataBlockAlloc(kTextBlockBytes));
    bool ok = packed && text;
    for (size_t i = 0; ok && i < sizeof kTableFiles / sizeof kTableFiles[0]; ++i)
        ok = TableFileRead(kTableFiles[i], packed, text);
    Release(&packed);
    Release(&text);
    return ok ? 1 : 0;
}

DWORD SkillDataLoad() {
    if (!pSkillData) return 0;
    // The block is a work table that nobody clears: costs start at zero, whatever the file.
    memset(pSkillData, 0, kSkillDataBytes);
    char path[MAX_PATH];
    const int n = snprintf(path, sizeof path, "%s\\Data\\Skill.dat", szCurrentDir);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        ErrorLogWrite("Skill.dat Not Found !");
        return 0;
    }
    MappedFile m;
    switch (MappedFileOpen(path, &m)) {
    case MapResult::kNoOpen:
        ErrorLogWrite("Skill.dat Not Found !");
        return 0;
    case MapResult::kNoSize:
        ErrorLogWrite("Skill.dat GetFileSize Size Error !");
        return 0;
    case MapResult::kEmpty:
        ErrorLogWrite("Skill.dat No Data !");
        return 1;
    case MapResult::kNoMapping:
        ErrorLogWrite("Skill.dat CreateFileMapping Failed !");
        return 0;
    case MapResult::kNoView:
        ErrorLogWrite("Skill.dat MapViewOfFile Failed !");
        return 0;
    case MapResult::kOk:
        break;
    }
    // Only what the file holds is copied: a short file leaves the rest of the costs at zero.
    const size_t bytes = m.size < kSkillDataFileBytes ? m.size : kSkillDataFileBytes;
    memcpy(pSkillData, m.view, bytes);
    MappedFileClose(&m);
    if (bytes < kSkillDataFileBytes) ErrorLogWrite("Skill.dat Short Data !");
    return 1;
}

DWORD NpcClientDataLoad() {
    NpcTextsForget();
    MappedFile m;
    switch (MappedFileOpen("Data\\NPCClientData.cat", &m)) {
    case MapResult::kEmpty:
        return 1;
    case MapResult::kOk:
        break;
    default:
        return 0;
    }
    Release(&pNpcClientData);
    pNpcClientData = static_cast<BYTE*>(pfnDataBlockAlloc(kTextBlockBytes));
    BYTE* work = static_cast<BYTE*>(pfnDataBlockAlloc(m.size + 4));
    if (!pNpcClientData || !work) {
        MappedFileClose(&m);
        Release(&pNpcClientData);
        Release(&work);
        return 0;
    }
    memcpy(work, m.view, m.size);
    memset(work + m.size, 0, 4);
    const size_t packedBytes = m.size;
    MappedFileClose(&m);
    size_t len = 0;
    if (!TextInflate(work, packedBytes, pNpcClientData, kDataTextBlockBytes, &len)) {
        Release(&pNpcClientData);
        Release(&work);
        return 0;
    }
    pNpcClientData[len] = 0;
    NpcTextsParse(reinterpret_cast<char*>(pNpcClientData), len);
    Release(&work);
    return 1;
}

const char* NpcTextGet(int index, int* length) {
    const char* text = nullptr;
    int len = 0;
    if (pNpcClientData && index >= 0 && index < kNpcTexts && aNpcText[index]) {
        text = aNpcText[index];
        len = aNpcTextLen[index];
    }
    if (length) *length = len;
    return len > 0 ? text : nullptr;
}

void NpcClientDataFree() {
    Release(&pNpcClientData);
    NpcTextsForget();
}
