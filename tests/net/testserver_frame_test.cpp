// The test server's own frame code against the same hand-worked answers as the client's.
#include "net/net.h"
#include "tools/testserver/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testserver::Framing;

// Writes bytes as spaced upper-case hex so a failed comparison can be read. The loop variable is
// unsigned because a signed char from 80 up could turn negative and index outside the digits; A6
// gives digits 10 and 6.
std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

class TestServerFrame : public ::testing::Test {
  protected:
    // Both framings take the default keys when the fixture is built; clearing the variables
    // matters to the test that reads keys from the environment, whose first round expects none
    // set.
    void SetUp() override {
        unsetenv("ORVANE_LOGIN_KEY");
        unsetenv("ORVANE_GAME_KEY");
    }
    void TearDown() override { SetUp(); }
    Framing login{testserver::KeysDefault(), 0};
    Framing game{testserver::KeysDefault(), 1};
};

TEST_F(TestServerFrame, KnownVectorsBothWays) {
    // Worked out in the client's frame test: login key, salt 10, u32 5; game key, salt FF.
    std::string f1 = testserver::FrameEncode(login, std::string("\x05\0\0\0", 4), 0x10, 0xFF);
    // The header holds the length's complement, low byte first (4 gives FB FF), then the salt's
    // complement (10 gives EF) and the flag as it is.
    EXPECT_EQ(Hex(f1), "FB FF EF FF 64 D2 2D A6");
    std::string body2("\x00\x01\x7F\x80\xFE\xFF\x41\x42", 8);
    std::string f2 = testserver::FrameEncode(game, body2, 0xFF, 0x00);
    EXPECT_EQ(Hex(f2), "F7 FF 00 00 B0 4C 67 8B 73 99 6F 0B");

    testserver::DecodedFrame d;
    // All of the first frame plus five bytes of the second: its header and one body byte. Decoding
    // takes a whole frame off the front and must leave a partial one for the later append to
    // complete.
    std::string stream = f1 + f2.substr(0, 5);
    ASSERT_TRUE(testserver::FrameDecodeFirst(login, &stream, &d));
    EXPECT_EQ(d.body, std::string("\x05\0\0\0", 4));
    EXPECT_EQ(d.salt, 0x10);
    EXPECT_EQ(d.flag, 0xFF);
    EXPECT_FALSE(testserver::FrameDecodeFirst(game, &stream, &d)); // the second is not all there
    stream += f2.substr(5);
    ASSERT_TRUE(testserver::FrameDecodeFirst(game, &stream, &d));
    EXPECT_EQ(d.body, body2);
    EXPECT_TRUE(stream.empty());
}

TEST_F(TestServerFrame, SameDefaultsAndSettingsAsTheClient) {
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            setenv("ORVANE_LOGIN_KEY", "1122334455", 1);
            setenv("ORVANE_GAME_KEY", "66778899AABB", 1);
        }
        FrameKeysLoad();
        testserver::Keys k = testserver::KeysFromEnvironment();
        int len;
        const BYTE* key = FrameKey(0, &len);
        // Building the string with the client's own length makes a wrong key length fail too, not
        // just wrong bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), len),
                  std::string(reinterpret_cast<const char*>(k.login), 5));
        key = FrameKey(1, &len);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), len),
                  std::string(reinterpret_cast<const char*>(k.game), 6));
    }
    unsetenv("ORVANE_LOGIN_KEY");
    unsetenv("ORVANE_GAME_KEY");
    // The client's loaded keys outlive this test, so they are loaded again once the variables are
    // gone; TearDown clears only the variables.
    FrameKeysLoad();
}

} // namespace
