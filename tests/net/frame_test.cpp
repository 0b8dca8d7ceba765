// Frames: known answers worked out by hand from the frame rules, both ways, and the keys as
// settings.
#include "net/net.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Build(const Bytes& body, DWORD mode, BYTE salt) {
    Bytes out(body.size() + kFrameHeaderSize);
    int n = FrameBuild(out.data(), body.data(), static_cast<int>(body.size()), mode, salt);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

Bytes Unscramble(const Bytes& frame, DWORD mode) {
    int keyLen;
    const BYTE* key = FrameKey(mode, &keyLen);
    Bytes out(frame.size() - kFrameHeaderSize);
    FrameUnscramble(out.data(), frame.data() + kFrameHeaderSize, static_cast<int>(out.size()), key,
                    keyLen, static_cast<BYTE>(~frame[2]));
    return out;
}

struct Vector {
    const char* name;
    DWORD mode;
    BYTE salt;
    Bytes body;
    Bytes frame;
};

// Each byte b at index i becomes (NOT b) + key[i mod K] + salt. With the login key
// 5A C3 1E 97 64 and salt 10: NOT 05 = FA, FA + 5A = 54, + 10 = 64; NOT 00 = FF, FF + C3 = C2,
// + 10 = D2; FF + 1E = 1D, + 10 = 2D; FF + 97 = 96, + 10 = A6. Header: NOT 0004 = FFFB, NOT 10 =
// EF. With the game key B2 4F E8 0D 73 9A and salt FF the key wraps at index 6: NOT 41 = BE, BE +
// B2 = 70, + FF = 6F; NOT 42 = BD, BD + 4F = 0C, + FF = 0B.
const std::vector<Vector> kVectors = {
    {"login u32 5",
     0,
     0x10,
     {0x05, 0x00, 0x00, 0x00},
     {0xFB, 0xFF, 0xEF, 0xFF, 0x64, 0xD2, 0x2D, 0xA6}},
    {"game, key wraps",
     1,
     0xFF,
     {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, 0x41, 0x42},
     {0xF7, 0xFF, 0x00, 0x00, 0xB0, 0x4C, 0x67, 0x8B, 0x73, 0x99, 0x6F, 0x0B}},
};

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("ORVANE_LOGIN_KEY");
        unsetenv("ORVANE_GAME_KEY");
        FrameKeysLoad();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(FrameTest, KnownVectorsBothWays) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(Build(v.body, v.mode, v.salt), v.frame);
        EXPECT_EQ(Unscramble(v.frame, v.mode), v.body);
    }
}

TEST_F(FrameTest, HeaderOfALongBodyAndTheFlags) {
    Bytes body(300, 0x00);
    Bytes f = Build(body, 0, 0x00);
    EXPECT_EQ(f[0], 0xD3); // NOT 012C = FED3, low byte first
    EXPECT_EQ(f[1], 0xFE);
    EXPECT_EQ(f[2], 0xFF);                    // NOT salt 00
    EXPECT_EQ(f[3], 0xFF);                    // the login flag
    EXPECT_EQ(Build(body, 1, 0x00)[3], 0x00); // the game flag
}

TEST_F(FrameTest, RoundTripOverEverySaltOnBothKeys) {
    Bytes body(523);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<BYTE>(i * 7 + 3);
    for (DWORD mode : {0u, 1u}) {
        for (int s = 0; s < 256; ++s) {
            Bytes f = Build(body, mode, static_cast<BYTE>(s));
            ASSERT_EQ(static_cast<BYTE>(~f[2]), s);
            ASSERT_EQ(Unscramble(f, mode), body) << "mode " << mode << " salt " << s;
        }
    }
}

TEST_F(FrameTest, KeysAreSettingsWithBuiltInDefaults) {
    // Login key 01 02 03 04 05, salt 01, body 10 20 30 40 50 60: NOT 10 = EF, + 01 + 01 = F1;
    // DF + 02 + 01 = E2; CF + 03 + 01 = D3; BF + 04 + 01 = C4; AF + 05 + 01 = B5; the sixth
    // byte takes key[0] again: 9F + 01 + 01 = A1.
    Bytes body = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    Bytes withDefault = Build(body, 0, 0x01);
    setenv("ORVANE_LOGIN_KEY", "0102030405", 1);
    FrameKeysLoad();
    EXPECT_EQ(Build(body, 0, 0x01),
              (Bytes{0xF9, 0xFF, 0xFE, 0xFF, 0xF1, 0xE2, 0xD3, 0xC4, 0xB5, 0xA1}));

    // A setting that is not exactly the key's hex digits leaves the default.
    for (const char* bad : {"01020304", "010203040506", "01020304zz", ""}) {
        setenv("ORVANE_LOGIN_KEY", bad, 1);
        FrameKeysLoad();
        EXPECT_EQ(Build(body, 0, 0x01), withDefault) << bad;
    }
    int len;
    const BYTE* game = FrameKey(1, &len);
    EXPECT_EQ(len, 6);
    setenv("ORVANE_GAME_KEY", "a0B1c2D3e4F5", 1);
    FrameKeysLoad();
    game = FrameKey(1, &len);
    EXPECT_EQ(Bytes(game, game + len), (Bytes{0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5}));
}

} // namespace
