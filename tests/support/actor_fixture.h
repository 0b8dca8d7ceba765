// A fixture for the actor motion and update tests: the world fixture with the manual clock,
// the target-marker table, one logic step a frame, no particles, and helpers that put actors
// into the table and small sprite sets of chosen strips into the set tables.
#pragma once

#include "tests/support/world_fixture.h"
#include "tools/demodata/sprite_set_writer.h"
#include "world/world.h"

#include <initializer_list>

// One frame of a strip: its duration in ticks and its flags.
struct StripFrame {
    WORD duration;
    WORD flags = 0;
};

class ActorTest : public WorldTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A used, present actor of that kind in the slot, standing, with its builds to rebuild.
    ActorRecord& Actor(int slot, int kind);
    // The own actor in the slot (a player).
    ActorRecord& Own(int slot);
    // Sets the frame time of the next frames: whole logic steps and their float copy.
    static void Steps(int ticks);

    // Writes the strip's frames into the set from the index entry base on (one per step).
    static void StripPut(SpriteSetWriter& set, int base, std::initializer_list<StripFrame> frames);
    // Writes the set as "Data/<name>" and reads it into the two blocks; true when loaded.
    bool SetLoad(const SpriteSetWriter& set, const char* name, BYTE** index, BYTE** frames);
};
