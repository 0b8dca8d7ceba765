// The demo data directory: a small game directory of our own that the client can start on
// and log in with against the test server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the demo's login servers listen: [LoginServer1] to [LoginServer3] of "IPData.ini".
constexpr const char kDemoLoginServerIP[] = "127.0.0.1";
constexpr unsigned kDemoLoginServerPort[3] = {29001, 29002, 29003};

// The client version written into "Patch.ver" (bytes 0 to 2; byte 3 is unused). The client
// sends these in its handshakes, so the test server's demo scenario expects the same.
constexpr unsigned char kDemoVersion[3] = {1, 0, 0};

// Writes the demo data into dir, creating it and its folders: "Data/Message.txt",
// "IPData.ini", "Patch.ver" and the textures below under "Texture/". Existing files of the same
// names are replaced. Returns false when a folder or file cannot be written; DemoDataError() then
// says which.
// The demo maps go under "Map/" (see tools/demodata/demo_maps.h).
bool DemoDataWrite(const char* dir);
// What the last failed DemoDataWrite could not do; "" after a success.
const char* DemoDataError();

// One line of the demo message table. Lines not in the table are written empty.
struct DemoMessageLine {
    int line;         // counted from 1, as the client cites it
    const char* text; // Big5; a backslash and n is a line break for the client
};
extern const DemoMessageLine kDemoMessageLines[];
extern const size_t kDemoMessageLineCount;

// The textures the client loads at start-up and on the logo and login screens, each written
// as "Texture/<name>.txb" of that size.
struct DemoTexture {
    const char* name;
    int width, height;
};
extern const DemoTexture kDemoTextures[];
extern const size_t kDemoTextureCount;
// The TXB file of one of them; false for another name.
bool DemoTextureBuild(const char* name, std::string* out);

// The effect page "Texture/Effect" (512 x 512 ARGB, top row first, clear where nothing is
// painted): every particle frame and the floating numbers' glyphs, at the rectangles the
// client cuts them by (tools/demodata/demo_effects.cpp).
void DemoEffectPaint(uint32_t* argb);
// A TXB file (type 3, A8R8G8B8) of the picture, given top row first; false when the sizes do
// not match or it cannot be packed.
bool DemoTxbBuild(int width, int height, const std::vector<uint32_t>& argb, std::string* out);
