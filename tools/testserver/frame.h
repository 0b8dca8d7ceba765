// The test server's own frame code: the masked header and the scrambled body, written
// apart from the client's so that each checks the other.
#pragma once

#include <cstdint>
#include <string>

namespace testserver {

constexpr int kLoginKeyLen = 5;
constexpr int kGameKeyLen = 6;

struct Keys {
    uint8_t login[kLoginKeyLen];
    uint8_t game[kGameKeyLen];
};

// The built-in keys, the same defaults as the client's.
Keys KeysDefault();
// The keys as the client reads them: ORVANE_LOGIN_KEY (10 hex digits) and ORVANE_GAME_KEY
// (12 hex digits) when well formed, else the defaults.
Keys KeysFromEnvironment();

// mode 0: the login connection (5-byte key), 1: the game connection (6-byte key).
struct Framing {
    Keys keys;
    int mode;
    const uint8_t* key() const { return mode == 1 ? keys.game : keys.login; }
    int keyLen() const { return mode == 1 ? kGameKeyLen : kLoginKeyLen; }
};

// One frame: u16 NOT length, u8 NOT salt, u8 flag, then each body byte b at index i as
// (NOT b) + key[i mod K] + salt, modulo 256.
std::string FrameEncode(const Framing& f, const std::string& body, uint8_t salt, uint8_t flag);

struct DecodedFrame {
    uint8_t salt;
    uint8_t flag;
    std::string body; // plain
};

// Takes the first whole frame off the front of bytes; false while it is not all there.
bool FrameDecodeFirst(const Framing& f, std::string* bytes, DecodedFrame* out);

} // namespace testserver
