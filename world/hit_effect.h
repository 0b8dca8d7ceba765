// Hit effects: a landing hit shown in one call. The number (or the miss sign) rises over the
// actor's head in the colour of its kind, the hit particles burst, the actor flashes red and
// flinches, and one of the hit sounds plays. The hit message, the queued hits of the actor
// update and arriving projectiles all show their hits through it.
#pragma once

#include "platform/win.h"

// The kinds a caller passes: 0 and 1 a miss on a player character or another actor; 2 and 3 a
// normal hit on a player character or another actor; 4 a special hit; 5 a hit without a
// number; 6 to 8 values shown in green or cyan. Any other kind shows nothing.
enum : WORD {
    HIT_MISS_PLAYER = 0,
    HIT_MISS_OTHER = 1,
    HIT_NORMAL_PLAYER = 2,
    HIT_NORMAL_OTHER = 3,
    HIT_SPECIAL = 4,
    HIT_SILENT = 5,
    HIT_GREEN = 6,
    HIT_CYAN = 7,
    HIT_CYAN2 = 8,
    HIT_KIND_LAST = 8,
};

constexpr int kHitTimerTicks = 8;  // m_iHitTimer after a hit that shows
constexpr int kHitFlashFrames = 6; // m_iHitFlash after a hit that shows
constexpr int kSoundHitPlain = 15; // "Hit01.wav", for a miss
constexpr int kSoundHitFirst = 16; // "Hit02.wav" to "Hit04.wav", chosen at random
constexpr int kSoundHitChoices = 3;
constexpr int kHitNumberLife = 70; // ticks a number lives

// Shows a landing hit of a kind on the actor in the slot (1..399). A slot that holds no actor
// shows nothing: the callers resolve their slots, and one that went stale on the way (an
// actor that left and was freed) must not flash the record or whoever took it since.
void HitEffectShow(WORD slot, WORD kind, WORD value);
// 1 while damage for the actor is still on its way: a queued hit not yet due, or a flying
// projectile whose first target it is with a value above 0; else 0.
int ActorDamagePending(int slot);
