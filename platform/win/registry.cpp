// The registry of the current user, kept in one file per user.
//
// The whole store lives in memory once read. Changes are made there and written together:
// when the last open key is closed (a routine that writes many values keeps its parent key
// open across them and so writes the file once), or at once when no key is open. The file
// is rewritten through a temporary file in the same directory (written, synced, renamed over
// the old one), so a crash leaves either the old store or the new one, never half of one. A
// write that fails takes back every change since the last write (the store is read again
// from the file), so memory and disk never disagree.
//
// File layout (text, one record a line, names percent-escaped, data in hex):
//     orvane-registry 1
//     key "Software\Brox\Orvane"
//     value 4 "KeepLoginID" 01000000
//     end
// A value line belongs to the key line above it. A file that does not follow this layout
// exactly is taken for an empty store: the client then starts with its defaults.
#include "platform/registry.h"
#include "platform/testing.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct RegistryKey {
    std::string path; // folded components joined by NUL bytes; "" for the root
    REGSAM sam;
    uint64_t generation; // the store the handle was opened on
};

namespace {

struct Value {
    std::string name; // as first written
    DWORD type;
    std::string data;
};

struct Key {
    std::string name; // the path as first created, "\" between components
    std::vector<Value> values;
};

// Folded path (components joined by NUL, which no name can hold) -> key. The root is
// implicit and holds no values here.
using KeyMap = std::map<std::string, Key>;

struct Store {
    bool loaded = false;
    std::string file;
    uint64_t generation = 0;
    KeyMap keys;
    bool dirty = false; // changes in memory that the file does not hold yet
};

Store gStore;
std::set<RegistryKey*> gHandles;
bool gFailBeforeRename = false;
unsigned gStoreWrites = 0; // store files put in place since the last reset
constexpr size_t kStoreFileMax = 64u << 20;
constexpr char kHeader[] = "orvane-registry 1";

bool LeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// ASCII letters fold to lower case; both bytes of a double-byte character stay as they are.
std::string Fold(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (LeadByte(c) && i + 1 < out.size()) {
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Splits a key path at "\" (never at the second byte of a double-byte character). Empty
// components, overlong ones and one that ends in half a character are refused.
bool SplitPath(const std::string& path, std::vector<std::string>* comps) {
    comps->clear();
    if (path.empty()) return true;
    std::string cur;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (LeadByte(c)) {
            if (i + 1 >= path.size()) return false;
            cur += path[i];
            cur += path[++i];
        } else if (c == '\\') {
            if (cur.empty()) return false;
            comps->push_back(cur);
            cur.clear();
        } else {
            cur += path[i];
        }
        if (cur.size() > kRegNameMax) return false;
    }
    if (cur.empty()) return false;
    comps->push_back(cur);
    return true;
}

std::string Join(const std::string& base, const std::string& foldedComp) {
    return base.empty() ? foldedComp : base + '\0' + foldedComp;
}

bool IsPredefined(HKEY key) {
    return key == HKEY_CURRENT_USER;
}

// ---- The store file --------------------------------------------------------------------

std::string StoreFilePath() {
    std::string base;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || !home[0]) {
            if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
        }
        if (!home || !home[0]) return {};
        base = std::string(home) + "/.config";
    }
    return base + "/orvane/registry";
}

std::string DirOf(const std::string& file) {
    return file.substr(0, file.rfind('/'));
}

bool MakeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReadWhole(const std::string& file, std::string* out) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > kStoreFileMax) {
        close(fd);
        return false;
    }
    out->clear();
    char buf[16384];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        out->append(buf, static_cast<size_t>(n));
        if (out->size() > kStoreFileMax) {
            close(fd);
            return false;
        }
    }
    close(fd);
    return true;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// ---- Text form -------------------------------------------------------------------------

std::string Quote(const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F || c == '%' || c == '"') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes a quoted name from the front of s at *pos.
bool Unquote(const std::string& s, size_t* pos, std::string* out) {
    size_t i = *pos;
    if (i >= s.size() || s[i] != '"') return false;
    out->clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c == '%') {
            if (i + 2 >= s.size()) return false;
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c = static_cast<char>(hi * 16 + lo);
            if (c == 0) return false;
            i += 2;
        }
        out->push_back(c);
    }
    return false;
}

std::string Hex(const std::string& data) {
    if (data.empty()) return "-";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (unsigned char c : data) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool Unhex(const std::string& s, std::string* out) {
    out->clear();
    if (s == "-") return true;
    if (s.empty() || s.size() % 2 != 0 || s.size() / 2 > kRegValueMax) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

std::string Serialize(const KeyMap& keys) {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [folded, key] : keys) {
        out += "key " + Quote(key.name) + "\n";
        for (const Value& v : key.values)
            out +=
                "value " + std::to_string(v.type) + " " + Quote(v.name) + " " + Hex(v.data) + "\n";
    }
    return out + "end\n";
}

// Creates the key of comps with all its parents; the names first given win.
Key* KeyCreate(KeyMap* keys, const std::vector<std::string>& comps, bool* created) {
    std::string folded, name;
    Key* key = nullptr;
    if (created) *created = false;
    for (const std::string& c : comps) {
        folded = Join(folded, Fold(c));
        name = name.empty() ? c : name + "\\" + c;
        auto it = keys->find(folded);
        if (it == keys->end()) {
            it = keys->emplace(folded, Key{name, {}}).first;
            if (created) *created = true;
        }
        key = &it->second;
    }
    return key;
}

Value* ValueFind(Key* key, const std::string& name) {
    std::string folded = Fold(name);
    for (Value& v : key->values)
        if (Fold(v.name) == folded) return &v;
    return nullptr;
}

bool Parse(const std::string& text, KeyMap* keys) {
    keys->clear();
    size_t pos = 0;
    bool first = true, ended = false;
    Key* current = nullptr;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) return false; // every record ends with a line end
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (ended) return false; // nothing may follow the end mark
        if (first) {
            if (line != kHeader) return false;
            first = false;
        } else if (line == "end") {
            ended = true;
        } else if (line.compare(0, 4, "key ") == 0) {
            size_t p = 4;
            std::string name;
            std::vector<std::string> comps;
            if (!Unquote(line, &p, &name) || p != line.size() || !SplitPath(name, &comps) ||
                comps.empty())
                return false;
            current = KeyCreate(keys, comps, nullptr);
        } else if (line.compare(0, 6, "value ") == 0) {
            if (!current) return false;
            size_t p = 6;
            char* endp = nullptr;
            unsigned long type = strtoul(line.c_str() + p, &endp, 10);
            if (endp == line.c_str() + p || *endp != ' ' || type > 0xFFFFFFFFul) return false;
            p = static_cast<size_t>(endp - line.c_str()) + 1;
            std::string name, data;
            if (!Unquote(line, &p, &name) || name.size() > kRegNameMax) return false;
            if (p >= line.size() || line[p] != ' ' || !Unhex(line.substr(p + 1), &data))
                return false;
            Value v{name, static_cast<DWORD>(type), data};
            if (Value* old = ValueFind(current, name)) {
                *old = v;
            } else {
                current->values.push_back(v);
            }
        } else {
            return false;
        }
    }
    return !first && ended;
}

void HandlesForget() {
    for (RegistryKey* h : gHandles)
        delete h;
    gHandles.clear();
}

// The store as its file holds it (empty when there is none or it is damaged).
void StoreRead() {
    gStore.keys.clear();
    gStore.dirty = false;
    std::string text;
    if (!gStore.file.empty() && ReadWhole(gStore.file, &text) && !Parse(text, &gStore.keys))
        gStore.keys.clear();
    // Every user's registry has its "Software" key; programs create their own keys below it.
    KeyCreate(&gStore.keys, {"Software"}, nullptr);
}

bool StoreWrite();

// Reads the store when it was not read yet or when the user's configuration directory
// changed since (tests move it between runs); changes not written yet go to the old file.
void StoreEnsureLoaded() {
    std::string file = StoreFilePath();
    if (gStore.loaded && gStore.file == file) return;
    if (gStore.loaded && gStore.dirty) StoreWrite();
    gStore.loaded = true;
    gStore.file = file;
    ++gStore.generation;
    StoreRead();
}

bool StoreSave() {
    if (gStore.file.empty()) return false;
    std::string dir = DirOf(gStore.file);
    if (!MakeDirs(dir)) return false;
    std::string tmpl = gStore.file + ".XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, Serialize(gStore.keys)) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && gFailBeforeRename) return false; // as if the program died here
    if (!ok || rename(tmpl.c_str(), gStore.file.c_str()) != 0) {
        unlink(tmpl.c_str());
        return false;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd); // the rename itself reaches the disk
        close(dfd);
    }
    ++gStoreWrites;
    return true;
}

// Writes the changes made since the last write; when they cannot be written they are taken
// back, and memory holds what the file holds.
bool StoreWrite() {
    if (!gStore.dirty) return true;
    if (StoreSave()) {
        gStore.dirty = false;
        return true;
    }
    StoreRead();
    return false;
}

// Whether a key of the store in use is open (handles of a store read before are stale).
bool KeysOpen() {
    for (const RegistryKey* h : gHandles)
        if (h->generation == gStore.generation) return true;
    return false;
}

// Runs a change on the store (a change that fails leaves it as it was). It is written when
// the last open key closes, or now when none is open.
template <typename F> LSTATUS StoreChange(F change) {
    LSTATUS r = change();
    if (r != ERROR_SUCCESS) return r;
    gStore.dirty = true;
    if (!KeysOpen() && !StoreWrite()) return ERROR_CANTWRITE;
    return ERROR_SUCCESS;
}

// ---- Handles ---------------------------------------------------------------------------

// The key a handle names: its folded path and access rights.
LSTATUS Resolve(HKEY key, std::string* path, REGSAM* sam) {
    if (IsPredefined(key)) {
        StoreEnsureLoaded();
        path->clear();
        *sam = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (!key || !gHandles.count(key)) return ERROR_INVALID_HANDLE;
    if (key->generation != gStore.generation) return ERROR_INVALID_HANDLE;
    if (!key->path.empty() && !gStore.keys.count(key->path)) return ERROR_KEY_DELETED;
    *path = key->path;
    *sam = key->sam;
    return ERROR_SUCCESS;
}

// Appends the components of subKey to a resolved key: the folded path and the names.
bool Descend(const std::string& base, const char* subKey, std::string* folded,
             std::vector<std::string>* comps) {
    if (!SplitPath(subKey ? subKey : "", comps)) return false;
    *folded = base;
    for (const std::string& c : *comps)
        *folded = Join(*folded, Fold(c));
    return true;
}

HKEY HandleNew(const std::string& path, REGSAM sam) {
    auto* h = new RegistryKey{path, sam, gStore.generation};
    gHandles.insert(h);
    return h;
}

Key* KeyAt(const std::string& folded) {
    auto it = gStore.keys.find(folded);
    return it == gStore.keys.end() ? nullptr : &it->second;
}

// The names of the components of a key already in the store, for creating below it.
std::vector<std::string> NamesOf(const std::string& folded) {
    std::vector<std::string> comps;
    if (const Key* k = KeyAt(folded)) SplitPath(k->name, &comps);
    return comps;
}

bool HasSubKeys(const std::string& folded) {
    std::string prefix = folded + '\0';
    auto it = gStore.keys.lower_bound(prefix);
    return it != gStore.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM sam, HKEY* result) {
    (void)options;
    if (!result) return ERROR_INVALID_PARAMETER;
    std::string base;
    REGSAM baseSam;
    if (LSTATUS r = Resolve(key, &base, &baseSam)) return r;
    std::string folded;
    std::vector<std::string> comps;
    if (!Descend(base, subKey, &folded, &comps)) return ERROR_INVALID_PARAMETER;
    if (!folded.empty() && !KeyAt(folded)) return ERROR_FILE_NOT_FOUND;
    *result = HandleNew(folded, sam);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className,
                        DWORD options, REGSAM sam, void* security, HKEY* result,
                        DWORD* disposition) {
    (void)reserved, (void)className, (void)options, (void)security;
    if (!result) return ERROR_INVALID_PARAMETER;
    std::string base;
    REGSAM baseSam;
    if (LSTATUS r = Resolve(key, &base, &baseSam)) return r;
    std::string folded;
    std::vector<std::string> comps;
    if (!Descend(base, subKey, &folded, &comps)) return ERROR_INVALID_PARAMETER;
    bool created = false;
    if (!comps.empty() && !KeyAt(folded)) {
        if (!(baseSam & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        std::vector<std::string> all = NamesOf(base);
        all.insert(all.end(), comps.begin(), comps.end());
        LSTATUS r = StoreChange([&] {
            KeyCreate(&gStore.keys, all, &created);
            return static_cast<LSTATUS>(ERROR_SUCCESS);
        });
        if (r != ERROR_SUCCESS) return r;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = HandleNew(folded, sam);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size) {
    (void)reserved;
    std::string path;
    REGSAM sam;
    if (LSTATUS r = Resolve(key, &path, &sam)) return r;
    if (!(sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    Key* k = KeyAt(path);
    Value* v = k ? ValueFind(k, valueName ? valueName : "") : nullptr;
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    DWORD stored = static_cast<DWORD>(v->data.size());
    if (!data) {
        if (size) *size = stored;
        return ERROR_SUCCESS;
    }
    if (*size < stored) {
        *size = stored;
        return ERROR_MORE_DATA;
    }
    memcpy(data, v->data.data(), stored);
    *size = stored;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type,
                       const BYTE* data, DWORD size) {
    (void)reserved;
    std::string path;
    REGSAM sam;
    if (LSTATUS r = Resolve(key, &path, &sam)) return r;
    if (!(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if ((!data && size) || size > kRegValueMax) return ERROR_INVALID_PARAMETER;
    std::string name = valueName ? valueName : "";
    if (name.size() > kRegNameMax) return ERROR_INVALID_PARAMETER;
    if (path.empty()) return ERROR_ACCESS_DENIED; // the root itself holds no values here
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return StoreChange([&] {
        Key* k = KeyAt(path);
        if (!k) return static_cast<LSTATUS>(ERROR_KEY_DELETED);
        if (Value* v = ValueFind(k, name)) {
            v->type = type;
            v->data = bytes;
        } else {
            k->values.push_back(Value{name, type, bytes});
        }
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegDeleteKeyA(HKEY key, const char* subKey) {
    std::string base;
    REGSAM sam;
    if (LSTATUS r = Resolve(key, &base, &sam)) return r;
    std::string folded;
    std::vector<std::string> comps;
    if (!subKey || !subKey[0]) return ERROR_INVALID_PARAMETER;
    if (!Descend(base, subKey, &folded, &comps)) return ERROR_INVALID_PARAMETER;
    if (!KeyAt(folded)) return ERROR_FILE_NOT_FOUND;
    if (HasSubKeys(folded)) return ERROR_ACCESS_DENIED;
    return StoreChange([&] {
        gStore.keys.erase(folded);
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return ERROR_SUCCESS;
    auto it = gHandles.find(key);
    if (it == gHandles.end()) return ERROR_INVALID_HANDLE;
    bool current = (*it)->generation == gStore.generation;
    delete *it;
    gHandles.erase(it);
    // The last key closed: what was changed while keys were open goes to the file together.
    if (current && !KeysOpen() && !StoreWrite()) return ERROR_CANTWRITE;
    return ERROR_SUCCESS;
}

// ---- Test hooks ------------------------------------------------------------------------

void TestRegistryReset() {
    HandlesForget();
    uint64_t generation = gStore.generation + 1;
    gStore = Store{}; // changes not written yet are lost, as in a program that died
    gStore.generation = generation;
    gStoreWrites = 0;
}

void TestRegistryFailBeforeRename(bool on) {
    gFailBeforeRename = on;
}

unsigned TestRegistryWrites() {
    return gStoreWrites;
}

std::string TestRegistryPath() {
    return StoreFilePath();
}
