// What the servers accept from the client before play: the layout of every login and lobby
// request and of the pings, checked field by field so that a test sees a wrong byte at once.
#include "tools/testserver/server.h"

#include "tools/testserver/world.h"

#include <cstdint>
#include <cstring>

namespace testserver {
namespace {

std::string SizeProblem(const Request& r, size_t want) {
    if (r.bytes.size() == want) return "";
    return "size " + std::to_string(r.bytes.size()) + " in place of " + std::to_string(want);
}

// A fixed text field: a text of at least one byte, ended by a NUL inside the field unless it
// fills it, and only NULs behind it (nothing left over from an older, longer text).
std::string FieldProblem(const std::string& field, const char* name, bool mayFill) {
    size_t end = field.find('\0');
    if (end == 0) return std::string(name) + " is empty";
    if (end == std::string::npos) {
        if (mayFill) return "";
        return std::string(name) + " has no NUL";
    }
    for (size_t i = end; i < field.size(); ++i)
        if (field[i] != '\0') return std::string(name) + " carries bytes behind its NUL";
    return "";
}

unsigned Byte(const Request& r, size_t at) {
    return static_cast<unsigned char>(r.bytes[at]);
}

std::string SlotProblem(const Request& r) {
    if (Byte(r, 4) > 2) return "slot " + std::to_string(Byte(r, 4)) + " outside 0 to 2";
    return "";
}

// The body models the creation screen's six options give, by body type and sex (row = body
// type x 2 + sex - 1), 0 where the option cannot be chosen; the options' classes are those of
// kCreateJobs (all 4 in row 7).
const unsigned kCreateBodyModels[10][6] = {
    {1, 3, 6, 5, 4, 2},   {7, 9, 12, 11, 10, 8}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
    {0, 18, 19, 0, 0, 0}, {0, 0, 0, 0, 0, 0},    {0, 0, 0, 0, 0, 0}, {13, 14, 15, 16, 17, 0},
    {0, 20, 0, 0, 0, 21}, {0, 22, 0, 0, 0, 23},
};
const unsigned kCreateJobs[6] = {1, 3, 6, 5, 4, 2};

} // namespace

std::string CreatedRecordProblem(const std::string& r) {
    if (r.size() != 92) return "record of " + std::to_string(r.size()) + " bytes";
    auto at = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(r[i])); };
    std::string p = FieldProblem(r.substr(0, 16), "name", false);
    if (!p.empty()) return p;
    if (r.substr(16, 16).find('\0') == std::string::npos) return "second name has no NUL";
    unsigned sex = at(56), body = at(57), job = at(58), head = at(65), colour = at(66),
             model = at(67);
    if (sex != 1 && sex != 2) return "sex " + std::to_string(sex) + " is neither 1 nor 2";
    if (body > 4) return "body type " + std::to_string(body) + " outside 0 to 4";
    if (job < 1 || job > 6) return "class " + std::to_string(job) + " outside 1 to 6";
    unsigned sum = 0;
    for (int s = 0; s < 4; ++s) {
        unsigned v = at(60 + static_cast<size_t>(s));
        if (v < 1 || v > 9) return "stat " + std::to_string(v) + " outside 1 to 9";
        sum += v;
    }
    if (sum != 20) return "stats add up to " + std::to_string(sum) + ", not 20";
    // The head models of a body type and sex: ten from body type x 20 (+ 10 for female).
    unsigned base = body * 20 + (sex == 2 ? 10 : 0);
    if (head < base || head > base + 9)
        return "head model " + std::to_string(head) + " outside " + std::to_string(base) + " to " +
               std::to_string(base + 9);
    if (colour > 4) return "head colour " + std::to_string(colour) + " outside 0 to 4";
    const unsigned row = body * 2 + sex - 1;
    bool offered = false;
    for (int k = 0; k < 6; ++k) {
        unsigned m = kCreateBodyModels[row][k], j = row == 7 ? 4u : kCreateJobs[k];
        offered = offered || (m != 0 && m == model && j == job);
    }
    if (!offered)
        return "class " + std::to_string(job) + " with body model " + std::to_string(model) +
               " is no option of body type " + std::to_string(body);
    return "";
}

namespace {

// The 92-byte character record of a creation request, from offset 4 + 1.
std::string RecordProblem(const Request& r) {
    return CreatedRecordProblem(r.bytes.substr(5, 92));
}

} // namespace

std::string RequestCheck(int mode, const Request& r) {
    switch (r.code) {
    case 0: // ping
    case 1: // pong
        return SizeProblem(r, 4);
    case 5: { // the client tag and its three version bytes
        std::string p = SizeProblem(r, 19);
        if (!p.empty()) return p;
        if (r.bytes.compare(4, 12, "OrvaneClient") != 0) return "the client tag differs";
        return "";
    }
    case 7: { // the account name and the password
        std::string p = SizeProblem(r, 34);
        if (!p.empty()) return p;
        p = FieldProblem(r.bytes.substr(4, 20), "account name", true);
        if (!p.empty()) return p;
        return FieldProblem(r.bytes.substr(24, 10), "password", true);
    }
    default:
        break;
    }
    if (mode == 0) return "code " + std::to_string(r.code) + " is no login request";
    switch (r.code) {
    case 31:   // a character chosen
    case 34: { // a character deleted
        std::string p = SizeProblem(r, 5);
        return p.empty() ? SlotProblem(r) : p;
    }
    case 32: { // a character created
        std::string p = SizeProblem(r, 97);
        if (!p.empty()) return p;
        p = SlotProblem(r);
        return p.empty() ? RecordProblem(r) : p;
    }
    case 33: // the character list asked for
    case 43: // ready for the re-entry after a map change
    case 44: // the world data complete
        return SizeProblem(r, 4);
    case kGameRequestClass:
        return GameRequestProblem(r);
    case 42: { // one part of the world data
        std::string p = SizeProblem(r, 5);
        if (!p.empty()) return p;
        if (Byte(r, 4) > 4) return "world part " + std::to_string(Byte(r, 4)) + " outside 0 to 4";
        return "";
    }
    default:
        return "code " + std::to_string(r.code) + " is no request of the game connection";
    }
}

namespace {

// The requests of play by sub-code (100 to 150): the size with the header, or 0 for one
// whose size its u16 at offset 10 gives (a text length for 100, a count of 4-byte entries
// for the others), or -1 for a sub-code that is never sent.
constexpr int kGameRequestSizes[51] = {
    0,  16, 12, 12, 12, 16, 0,  0,  12, 28, // 100..109
    16, 20, 20, 12, 12, 12, 12, 12, 12, 12, // 110..119
    8,  8,  12, 42, 42, 16, 12, 12, 8,  60, // 120..129
    8,  8,  12, 8,  12, 8,  8,  8,  20, -1, // 130..139
    12, 8,  8,  8,  12, 8,  52, 8,  12, 0,  // 140..149
    16,                                     // 150
};
constexpr uint32_t kGameSubFirst = 100, kGameSubLast = 150;

int GameRequestLayout(uint32_t sub) {
    if (sub < kGameSubFirst || sub > kGameSubLast) return -1;
    return kGameRequestSizes[sub - kGameSubFirst];
}

unsigned U16At(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

uint32_t U32At(const std::string& s, size_t at) {
    return ReadU32(s, at);
}

std::string PaddingProblem(const std::string& b, size_t from, size_t to, const char* what) {
    for (size_t i = from; i < to; ++i)
        if (b[i] != 0) return std::string(what) + " padding not 0";
    return "";
}

std::string RangeProblem(const char* what, unsigned v, unsigned lo, unsigned hi) {
    if (v >= lo && v <= hi) return "";
    return std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(lo) + " to " +
           std::to_string(hi);
}

// The fields of a request of the right size that the client keeps within what they index.
std::string GameRequestFieldProblem(uint32_t sub, const std::string& b) {
    switch (sub) {
    case 101: // walk
        return PaddingProblem(b, 14, 16, "walk");
    case 106: // NPC buy, sell and the personal shop's buy: some amount chosen
    case 107:
    case 149: {
        const size_t n = U16At(b, 10);
        for (size_t i = 0; i < n; ++i)
            if (U16At(b, 14 + 4 * i) != 0) return "";
        return "a shop list without any amount";
    }
    case 108: // use an item
        return RangeProblem("inventory slot", U16At(b, 10), 0, 29);
    case 112: { // use a skill
        const unsigned kind = U16At(b, 10);
        if (kind != 2 && kind != 3 && kind != 5 && kind != 6 && kind != 7)
            return "skill target kind " + std::to_string(kind);
        if (kind == 7 && U16At(b, 14) != 9999) return "a ground skill's target id is not 9999";
        return "";
    }
    case 113: // raise a stat
        return RangeProblem("stat", U16At(b, 10), 1, 4);
    case 114: // raise a skill
        return RangeProblem("learned-skill slot", U16At(b, 10), 0, 29);
    case 115: // an emote
        return RangeProblem("emote", U16At(b, 10), 0, 24);
    case 125: // use an item on a target
        if (U32At(b, 12) > 0xFFFF) return "target id beyond 16 bits";
        return RangeProblem("inventory slot", U16At(b, 10), 0, 29);
    case 129: { // the trade offer
        std::string p = PaddingProblem(b, 42, 44, "trade offer");
        return p.empty() ? PaddingProblem(b, 59, 60, "trade offer") : p;
    }
    case 132: // turn
        return RangeProblem("facing", U16At(b, 10), 0, 6283);
    case 138: // remove a friend
        return PaddingProblem(b, 10, 12, "friend removal");
    case 146: // open the personal shop: a slot 0..29 with a price, or 255 with none
        for (size_t i = 0; i < 8; ++i) {
            const unsigned slot = static_cast<unsigned char>(b[12 + i]);
            const uint32_t price = U32At(b, 20 + 4 * i);
            if (slot == 255 ? price != 0 : slot > 29 || price == 0)
                return "shop row " + std::to_string(i) + ": slot " + std::to_string(slot) +
                       " with price " + std::to_string(price);
        }
        return "";
    default:
        return "";
    }
}

} // namespace

size_t GameRequestSize(const std::string& plain) {
    if (plain.size() < 8) return 0;
    const int layout = GameRequestLayout(ReadU32(plain, 4));
    if (layout < 0) return SIZE_MAX;
    if (layout > 0) return static_cast<size_t>(layout);
    if (plain.size() < 12) return 0;
    const size_t n = U16At(plain, 10);
    return 12 + (ReadU32(plain, 4) == kCmChat ? n : 4 * n);
}

std::string GameRequestProblem(const Request& r) {
    const uint32_t sub = ReadU32(r.bytes, 4);
    if (r.bytes.size() < 8 || GameRequestLayout(sub) < 0)
        return "sub-code " + std::to_string(sub) + " is no request of play";
    const size_t want = GameRequestSize(r.bytes);
    if (want == 0 || r.bytes.size() != want)
        return "sub-code " + std::to_string(sub) + ": " + SizeProblem(r, want == 0 ? 12 : want);
    return GameRequestFieldProblem(sub, r.bytes);
}

bool GameRequestNamesOwnId(uint32_t sub) {
    switch (sub) {
    case 106:
    case 107:
    case 120:
    case 121:
    case 128:
    case 129:
    case 130:
    case 131:
    case 133:
    case 135:
    case 136:
    case 137:
    case 141:
    case 142:
    case 143:
    case 145:
    case 147:
    case 149:
        return false;
    default:
        return GameRequestLayout(sub) >= 0;
    }
}

} // namespace testserver
