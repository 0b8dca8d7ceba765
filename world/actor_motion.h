// Actor motions and layer animation. An actor is drawn as up to eight sprite layers, each
// walking a 20-step strip of its sprite set; the motion and the facing choose the strips. This
// header holds the motion numbers, the routines that set a motion (the game-server messages,
// the actor update, skill and hit effects call them), the motion lengths and hit timing the
// combat messages use, and the per-frame step of every layer and emotion icon, which runs
// last in each play frame.
//
// Time: layers advance by fFrameTicks (the frame's 1/60-second logic steps as a float),
// emotion icons by the whole iFrameTicks; steps and tick counts are truncated when used.
#pragma once

#include "platform/win.h"

#include <cstdint>

// m_iMotion. 8 and 9 are not used; motions outside 0..29 are stored but step and draw
// nothing.
enum : int32_t {
    MOTION_STAND = 0,
    MOTION_WALK = 1,
    MOTION_SHOP = 2, // the personal-shop pose
    MOTION_HURT = 3,
    MOTION_DIE = 4, // holds its last frame
    MOTION_CAST = 5,
    MOTION_ACTION = 6,  // a one-shot action the server names
    MOTION_RELEASE = 7, // throw or shoot
    MOTION_STANCE = 10, // + the weapon class 0..9; monsters always 10
    MOTION_ATTACK = 20, // + the weapon class 0..9; monsters always 20
    MOTION_LAST = 29,
};
constexpr int kSoundDeath = 6; // played when the own actor's die motion starts

// Player layers: which layer holds which part of the figure.
enum : int { LAYER_BODY = 0, LAYER_HEAD = 1, LAYER_TAIL = 2, LAYER_WEAPON = 3 };

// Every routine below takes an actor slot 1..399 and does nothing (or returns 0) for any other.

// Stores the motion and clears the motion time and every layer's step and tick count. The die
// motion also ends any cast and, for the own actor, plays the death sound.
void ActorMotionSet(int slot, int motion);
// Nothing when the motion is already current. The die motion of a dead actor goes through
// ActorMotionSet; any other motion (and die without the dead flag) is stored with the counters
// cleared but without the death set-up.
void ActorMotionChange(int slot, int motion);
// The battle stance: 10 + the weapon class 0..9 (other classes: nothing); monsters 10.
void ActorStanceSet(int slot);
// Sets the stance again while one runs (motions 10..19): the weapon class may have changed.
void ActorStanceRefresh(int slot);
// The attack: 20 + the weapon class 0..9 (other classes: nothing); monsters 20.
void ActorAttackMotionSet(int slot);
// A dead actor with no damage on its way starts dying (and hides its health bar); any other
// is hurt, restarting the hurt motion, unless force is not 1 and it is attacking (players
// 20..29, monsters 20), which is left to finish.
void ActorHurtMotionSet(int slot, int force);

// Length in ticks of a motion of the player's body set in direction 0: each frame of the strip
// counts its duration + 1, and the first empty step (no frame or duration 0) 1 more and ends
// the count. 0 when the body set is not loaded.
int PlayerMotionTicks(int slot, int motion);
// As PlayerMotionTicks, but the hit frame (flag 0x40) adds half its duration and ends the
// count: the moment the blow lands.
int PlayerMotionHitTicks(int slot, int motion);
// The same two counts over a monster's motion, on the first layer whose step-0 frame in
// direction 0 drives the motion (flag 0x02; layer 0 when none does). 0 when the monster's set
// is not loaded.
int MonsterMotionTicks(int slot, int motion);
int MonsterMotionHitTicks(int slot, int motion);
// The hit ticks of the current motion divided by (m_fAnimSpeed + 1), truncated: when a queued
// hit is due. 0 for NPCs.
int ActorHitDelay(int slot);
// m_fAnimSpeed from m_iSpeed: when the action interval 1000 / (speed x 10) ms is shorter than
// the attack motion (motion 20) lasts, the attack plays faster by their ratio; else 0 (also
// for a speed of 0, whose interval is endless).
void ActorAttackSpeedUpdate(int slot);
// Re-derives each monster layer's step and tick from m_fMotionTime on the current strips
// (after the monster turned): the steps whose durations the time has passed, and the ticks
// into the next one.
void MonsterFramesFromTime(int slot);

// One frame of every layer of one actor, by its kind.
void PlayerAnimationUpdate(int slot);
void NpcAnimationUpdate(int slot);
void MonsterAnimationUpdate(int slot);
// One frame of the four emotion tracks: track 0 plays once and ends the icon, tracks 1..3
// loop beneath it.
void ActorEmotionUpdate(int slot);
// Last in every play frame: every used actor's layers, then its emotion icon.
void ActorAnimationUpdate();
