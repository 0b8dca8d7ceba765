// What the servers accept from the client before play: the layout of every login and lobby
// request and of the pings, checked field by field so that a test sees a wrong byte at once.
#include "tools/testserver/server.h"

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

// The 92-byte character record of a creation request, from offset 4 + 1.
std::string RecordProblem(const Request& r) {
    const size_t base = 5;
    std::string p = FieldProblem(r.bytes.substr(base, 16), "name", false);
    if (!p.empty()) return p;
    unsigned sex = Byte(r, base + 56), body = Byte(r, base + 57), colour = Byte(r, base + 66);
    if (sex != 1 && sex != 2) return "sex " + std::to_string(sex) + " is neither 1 nor 2";
    if (body > 4) return "body type " + std::to_string(body) + " outside 0 to 4";
    if (colour > 4) return "head colour " + std::to_string(colour) + " outside 0 to 4";
    for (int s = 0; s < 4; ++s) {
        unsigned v = Byte(r, base + 60 + static_cast<size_t>(s));
        if (v < 1 || v > 9) return "stat " + std::to_string(v) + " outside 1 to 9";
    }
    return "";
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
    case 44: // the world data complete
        return SizeProblem(r, 4);
    case 42: { // one part of the world data
        std::string p = SizeProblem(r, 5);
        if (!p.empty()) return p;
        if (Byte(r, 4) > 4) return "world part " + std::to_string(Byte(r, 4)) + " outside 0 to 4";
        return "";
    }
    default:
        return ""; // a request of play: another protocol's layout
    }
}

} // namespace testserver
