/*
 * Encodes and decodes the frames of both connection kinds, and supplies their keys. The framing's
 * mode picks the key, and both directions must use the same one, since a wrong key yields wrong
 * bytes rather than an error. The salt travels in the header, so the decoder recovers it before it
 * touches the body.
 */
#include "tools/testserver/frame.h"

#include <cstdlib>
#include <cstring>

namespace testserver {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses into a local buffer and copies only once each digit has proved valid, so a missing or
// malformed variable leaves the key as it was. `len` may be at most 8, the buffer's size.
void FromEnvironment(const char* name, uint8_t* key, int len) {
    const char* text = std::getenv(name);
    if (!text || std::strlen(text) != static_cast<size_t>(2 * len)) return;
    uint8_t parsed[8];
    for (int i = 0; i < len; ++i) {
        int hi = Hex(text[2 * i]), lo = Hex(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return;
        parsed[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    std::memcpy(key, parsed, static_cast<size_t>(len));
}

} // namespace

Keys KeysDefault() {
    return Keys{{0x5A, 0xC3, 0x1E, 0x97, 0x64}, {0xB2, 0x4F, 0xE8, 0x0D, 0x73, 0x9A}};
}

Keys KeysFromEnvironment() {
    Keys k = KeysDefault();
    FromEnvironment("ORVANE_LOGIN_KEY", k.login, kLoginKeyLen);
    FromEnvironment("ORVANE_GAME_KEY", k.game, kGameKeyLen);
    return k;
}

std::string FrameEncode(const Framing& f, const std::string& body, uint8_t salt, uint8_t flag) {
    std::string out;
    unsigned len = static_cast<unsigned>(body.size()) & 0xFFFF;
    unsigned notLen = ~len & 0xFFFF;
    out.push_back(static_cast<char>(notLen & 0xFF));
    out.push_back(static_cast<char>(notLen >> 8));
    out.push_back(static_cast<char>(~salt & 0xFF));
    out.push_back(static_cast<char>(flag));
    const uint8_t* key = f.key();
    for (size_t i = 0; i < body.size(); ++i) {
        unsigned b = static_cast<uint8_t>(body[i]);
        // With b = 0x41, key byte 0x50 and salt 0x10: 0xBE + 0x50 + 0x10 = 0x11E, sent as 0x1E.
        unsigned v = (~b & 0xFF) + key[i % static_cast<size_t>(f.keyLen())] + salt;
        out.push_back(static_cast<char>(v & 0xFF));
    }
    return out;
}

bool FrameDecodeFirst(const Framing& f, std::string* bytes, DecodedFrame* out) {
    // A false return leaves both bytes and out untouched, so the caller can append more input and
    // try again.
    if (bytes->size() < 4) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes->data());
    size_t len = ~static_cast<unsigned>(p[0] | (p[1] << 8)) & 0xFFFF;
    if (bytes->size() < 4 + len) return false;
    out->salt = static_cast<uint8_t>(~p[2]);
    out->flag = p[3];
    out->body.resize(len);
    const uint8_t* key = f.key();
    for (size_t i = 0; i < len; ++i) {
        // The unsigned subtraction may wrap, but its low byte stays right: 0x1E - 0x50 - 0x10 ends
        // in 0xBE, whose NOT is 0x41.
        unsigned v =
            static_cast<unsigned>(p[4 + i]) - key[i % static_cast<size_t>(f.keyLen())] - out->salt;
        out->body[i] = static_cast<char>(~v & 0xFF);
    }
    // Comes last because p points into bytes; a following frame then stands at the front for the
    // next call.
    bytes->erase(0, 4 + len);
    return true;
}

} // namespace testserver
