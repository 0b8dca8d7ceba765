// The drawing order of a player figure's parts by helmet and direction code, and which
// helmets show the tail. Helmets fall into groups that share one order; the groups are written
// as the parts' letters (B body, H head, T tail, W weapon, M helmet, - an empty position) and
// turned into the part table at compile time.
#include "world/actor_sprite.h"

namespace {

struct HelmetRange {
    int first = -1, last = -2; // an unused entry names no helmet
};
struct HelmetGroup {
    const char* order[kLayerCodes];
    HelmetRange helmets[6];
};

// clang-format off
constexpr HelmetGroup kGroups[] = {
    // code 0   code 1     code 2  code 3    code 4  code 5    code 6  code 7
    {{"TBH",  "TBHW-",  "BHT",  "B-HWT",  "BHT",  "B-HWT",  "BHT",  "TBHW-"},
     {{0, 0}}},
    {{"TBHM", "TBHMW-", "BHTM", "B-HMWT", "BHMT", "B-HMWT", "BHTM", "TBHMW-"},
     {{1, 1}, {41, 41}, {61, 66}}},
    {{"TBHM", "TBHMW-", "BHMT", "B-HMWT", "BHMT", "B-HMWT", "BHMT", "TBHMW-"},
     {{2, 9}, {11, 14}, {16, 38}, {40, 40}, {48, 50}, {67, 69}}},
    {{"TBHM", "TBHMW-", "BHTM", "B-HMWT", "BHTM", "B-HMWT", "BHTM", "TBHMW-"},
     {{10, 10}}},
    {{"TBHM", "TBHMW-", "BHMT", "B-HMWT", "BMHT", "B-HMWT", "BHMT", "TBHMW-"},
     {{15, 15}}},
    {{"TBHM", "TBHMW-", "BHTM", "B-HMWT", "BMHT", "B-HMWT", "BHTM", "TBHMW-"},
     {{39, 39}}},
    {{"TMBH", "TMBHW-", "BHMT", "B-HMWT", "BHMT", "B-HMWT", "BHMT", "TMBHW-"},
     {{42, 46}, {74, 77}}},
    {{"TMBH", "TMBHW-", "BHTM", "B-HMWT", "BHMT", "B-HMWT", "BHTM", "TMBHW-"},
     {{47, 47}, {70, 73}}},
    {{"TBHM", "TBHMW-", "BHMT", "MB-HWT", "MBHT", "MB-HWT", "BHMT", "TBHMW-"},
     {{51, 60}}},
    {{"TBHM", "TBHMW-", "BHTM", "B-MHWT", "BMHT", "B-MHWT", "BHTM", "TBHMW-"},
     {{78, 81}, {86, 86}}},
    {{"TBHM", "TBHMW-", "BHTM", "B-MHWT", "BHT",  "B-MHWT", "BHTM", "TBHMW-"},
     {{82, 85}}},
    {{"TBHM", "TBHW-M", "BHTM", "B-HWTM", "BHTM", "B-HWTM", "BHTM", "TBHW-M"},
     {{87, 89}}},
    {{"",     "",       "",     "",       "",     "",       "",     ""},
     {{90, 99}}},
};
// clang-format on

// Helmets whose figure hides the tail.
constexpr HelmetRange kTailHidden[] = {{7, 10},  {16, 17}, {19, 19}, {24, 27},
                                       {33, 36}, {38, 38}, {68, 68}, {87, 99}};

// The part of a letter, or -1 for a letter that names none.
constexpr int8_t PartOf(char letter) {
    switch (letter) {
    case 'B':
        return PART_BODY;
    case 'H':
        return PART_HEAD;
    case 'T':
        return PART_TAIL;
    case 'W':
        return PART_WEAPON;
    case 'M':
        return PART_HELMET;
    case '-':
        return PART_EMPTY;
    default:
        return -1;
    }
}

constexpr int OrderLength(const char* order) {
    int n = 0;
    while (order[n])
        ++n;
    return n;
}

// Every order fits a row and uses known letters, and every helmet 0..99 lies in exactly one
// group.
constexpr bool GroupsSound() {
    std::array<int, kHelmetRows> groupsOf{};
    for (const HelmetGroup& g : kGroups) {
        for (const char* order : g.order) {
            if (OrderLength(order) > kLayerOrderLen) return false;
            for (const char* p = order; *p; ++p)
                if (PartOf(*p) < 0) return false;
        }
        for (const HelmetRange& r : g.helmets)
            for (int h = r.first; h <= r.last; ++h) {
                if (h < 0 || h >= kHelmetRows) return false;
                ++groupsOf[h];
            }
    }
    for (int count : groupsOf)
        if (count != 1) return false;
    return true;
}
static_assert(GroupsSound());

constexpr auto OrderBuild() {
    std::array<std::array<PlayerLayerRow, kLayerCodes>, kHelmetRows> table{};
    for (const HelmetGroup& g : kGroups)
        for (const HelmetRange& r : g.helmets)
            for (int h = r.first; h <= r.last; ++h)
                for (int code = 0; code < kLayerCodes; ++code)
                    for (int n = 0; g.order[code][n]; ++n)
                        table[h][code][n] = PartOf(g.order[code][n]);
    return table;
}

constexpr auto TailBuild() {
    std::array<int32_t, kHelmetRows> shows{};
    for (int32_t& s : shows)
        s = 1;
    for (const HelmetRange& r : kTailHidden)
        for (int h = r.first; h <= r.last; ++h)
            shows[h] = 0;
    return shows;
}

constexpr auto kOrder = OrderBuild();
constexpr auto kShowsTail = TailBuild();
// The two rows the figures' tests name.
static_assert(kOrder[0][2][0] == PART_BODY && kOrder[0][2][2] == PART_TAIL);
static_assert(kOrder[90][0][0] == PART_NONE && kShowsTail[7] == 0 && kShowsTail[0] == 1);

} // namespace

const std::array<std::array<PlayerLayerRow, kLayerCodes>, kHelmetRows> aPlayerLayerOrder = kOrder;
const std::array<int32_t, kHelmetRows> aHelmetShowsTail = kShowsTail;

int PlayerLayerCode(int motion, int dir8, int dir4) {
    if (motion >= 0 && motion <= 2) return dir8 >= 0 && dir8 < kLayerCodes ? dir8 : -1;
    return dir4 >= 0 && dir4 < 4 ? 2 * dir4 + 1 : -1;
}

const PlayerLayerRow* PlayerLayerOrder(int helmet, int code) {
    if (code < 0 || code >= kLayerCodes) return nullptr;
    const int row = helmet >= 0 && helmet < kHelmetRows ? helmet : 0;
    return &aPlayerLayerOrder[row][code];
}
