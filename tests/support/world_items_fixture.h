// The fixture of the ground-item, projectile and hit-effect tests: the actor fixture (manual
// clock, one logic step a frame, particles off) with the ground-item tables, the 1050 item-icon
// quads cut by the grid, the corner and colour values the game initialisation sets, an identity
// billboard, an empty projectile table, a fixed random seed, an optional flat floor, and a spy
// in place of everything the effects hand on (particles, numbers and sounds).
#pragma once

#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "tests/support/actor_fixture.h"

#include <string>
#include <utility>
#include <vector>

// One floating number handed on, with the hit timer and flash its actor had at that moment.
struct NumberShown {
    FloatingNumberDesc desc;
    int hitTimer, hitFlash;
};

// The ground-item and projectile corners the game initialisation sets.
void ItemCornersSet();

class WorldItemsTest : public ActorTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A used, present actor of that kind with that id in the slot at (x, y, z), mapped by its
    // id: m_vCenter 3 and m_vHead 6 above its point.
    ActorRecord& Put(int slot, WORD id, int kind, float x = 0, float y = 0, float z = 0);
    // The record freed as a faded-out actor's is, its id unmapped.
    void Gone(int slot);

    // The 20 bytes of an item block.
    static std::string ItemBlock(WORD icon, BYTE count, BYTE grade, const std::string& name,
                                 WORD kept0 = 0, WORD kept6 = 0);

    // What the effects handed on since the last Clear.
    std::vector<EmitterDesc> emits;
    std::vector<NumberShown> numbers;
    std::vector<std::pair<int, DWORD>> sounds;
    void Clear() {
        emits.clear();
        numbers.clear();
        sounds.clear();
    }

  private:
    DWORD savedDirectSound_ = 0, savedSound_ = 0;
};
