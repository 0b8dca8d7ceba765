// Actor motions and the per-frame step of every sprite layer and emotion track.
//
// One layer walks one 20-step strip: its tick count grows each frame, and once the whole ticks
// reach the current frame's duration the layer moves to the next step. A strip ends at an
// empty step (no frame, or a duration of 0) or after step 19. The layer that drives the
// motion (the body for players, m_iMainLayer for monsters) ends the motion with its strip;
// what follows depends on the motion's group.
#include "world/actor_motion.h"

#include "engine/engine.h"
#include "shell/state.h"
#include "world/world.h"

#include <cstring>

namespace {

constexpr int kSteps = kSpriteStripSteps;
constexpr int32_t kRebuild = 9999; // m_iBuiltFrame: build the quad anew
constexpr int kMaxWhole = 1 << 30;

// A step position or tick count as the whole number it is used as: truncated toward zero,
// and held to 0.. a large bound so that no value of the record converts out of range.
int Whole(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= static_cast<float>(kMaxWhole)) return kMaxWhole;
    return static_cast<int>(v);
}

bool Loaded(const SpriteSetView& set) {
    return set.m_pIndex && set.m_pFrames;
}

// One strip of a set: the index entry of its step 0, or 0 when the kind's arguments name no
// strip (then every step is empty). Steps 1..19 follow step 0 in the index.
struct Strip {
    SpriteSetView set;
    int base;
};

// The frame of a step, or null for an empty step: outside 0..19, no frame, or duration 0.
const SpriteFrameRecord* StepFrame(const Strip& strip, int step) {
    if (strip.base <= 0 || step < 0 || step >= kSteps) return nullptr;
    const SpriteFrameRecord* f = SpriteSetFrame(strip.set, strip.base + step);
    return f && f->m_wDuration ? f : nullptr;
}

// One frame of one layer. True when its strip ended.
bool LayerStep(const Strip& strip, float* step, float* tick, float add) {
    *tick += add;
    int s = Whole(*step);
    const SpriteFrameRecord* f = StepFrame(strip, s);
    if (!f) return true;
    if (Whole(*tick) >= f->m_wDuration) {
        *step = static_cast<float>(++s);
        *tick = 0.0f;
        if (!StepFrame(strip, s)) return true;
    }
    return false;
}

// One frame of a layer that holds its last frame (the die motion): once a frame's duration has
// passed the tick count starts again, and the step moves on only to a frame that exists.
void LayerHold(const Strip& strip, float* step, float* tick, float add) {
    *tick += add;
    const int s = Whole(*step);
    const SpriteFrameRecord* f = StepFrame(strip, s);
    if (!f || Whole(*tick) < f->m_wDuration) return;
    *tick = 0.0f;
    if (StepFrame(strip, s + 1)) *step = static_cast<float>(s + 1);
}

void LayerRestart(ActorRecord* a, int layer) {
    a->m_fFrame[layer] = 0.0f;
    a->m_fFrameTick[layer] = 0.0f;
    a->m_iBuiltFrame[layer] = kRebuild;
}

// The driving layer's strip ended: every layer starts over.
void MotionEnd(ActorRecord* a) {
    a->m_fMotionTime = 0.0f;
    for (int l = 0; l < kActorLayers; ++l)
        LayerRestart(a, l);
}

void CountersClear(ActorRecord* a) {
    a->m_fMotionTime = 0.0f;
    memset(a->m_fFrame, 0, sizeof a->m_fFrame);
    memset(a->m_fFrameTick, 0, sizeof a->m_fFrameTick);
}

bool IsDead(const ActorRecord* a) {
    return a->m_bDead != 0;
}

// The end of a one-shot motion (hurt, action, release; a monster's stance too).
void OneShotEnd(int slot, ActorRecord* a) {
    if (IsDead(a) && !ActorDamagePending(slot)) {
        ActorMotionSet(slot, MOTION_DIE);
        a->m_bShowHp = 0;
    } else if (IsDead(a)) {
        ActorStanceSet(slot);
    } else if (a->m_fCastDone > 0.0f) {
        ActorMotionSet(slot, MOTION_CAST);
    } else {
        ActorStanceSet(slot);
    }
}

// The end of an attack.
void AttackEnd(int slot, ActorRecord* a) {
    if (IsDead(a) && !ActorDamagePending(slot)) {
        ActorMotionSet(slot, MOTION_DIE);
        a->m_bShowHp = 0;
    } else {
        ActorStanceSet(slot);
    }
}

bool PlayerAttacking(int motion) {
    return motion >= MOTION_ATTACK && motion <= MOTION_LAST;
}

// What a motion does when its driving strip ends.
enum class Group { None, Loop, ShopPose, OneShot, Die, Attack };

Group PlayerGroup(int motion) {
    if (motion == MOTION_STAND || motion == MOTION_WALK) return Group::Loop;
    if (motion == MOTION_SHOP) return Group::ShopPose;
    if (motion == MOTION_HURT || motion == MOTION_ACTION || motion == MOTION_RELEASE)
        return Group::OneShot;
    if (motion == MOTION_DIE) return Group::Die;
    if (motion == MOTION_CAST || (motion >= MOTION_STANCE && motion < MOTION_ATTACK))
        return Group::Loop;
    if (PlayerAttacking(motion)) return Group::Attack;
    return Group::None;
}

Group MonsterGroup(int motion) {
    switch (motion) {
    case MOTION_STAND:
    case MOTION_WALK:
    case MOTION_CAST:
        return Group::Loop;
    case MOTION_HURT:
    case MOTION_ACTION:
    case MOTION_RELEASE:
    case MOTION_STANCE:
        return Group::OneShot;
    case MOTION_DIE:
        return Group::Die;
    case MOTION_ATTACK:
        return Group::Attack;
    default:
        return Group::None;
    }
}

// The counts of a strip: each frame its duration + 1, the first empty step 1 more; with hit,
// the hit frame half its duration, and either ends the count.
int StripTicks(const Strip& strip, bool hit) {
    int total = 0;
    for (int s = 0; s < kSteps; ++s) {
        const SpriteFrameRecord* f = StepFrame(strip, s);
        if (!f) return total + 1;
        if (hit && (f->m_wFlags & FRAME_HIT)) return total + f->m_wDuration / 2;
        total += f->m_wDuration + 1;
    }
    return total;
}

int PlayerTicks(int slot, int motion, bool hit) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return 0;
    const SpriteSetView body = BodySpriteSet(a->m_iBody);
    if (!Loaded(body)) return 0;
    return StripTicks(Strip{body, BodyFrameEntry(0, motion, 0)}, hit);
}

int MonsterTicks(int slot, int motion, bool hit) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return 0;
    const SpriteSetView set = MonsterSpriteSet(a->m_iType);
    if (!Loaded(set)) return 0;
    int layer = 0;
    for (int l = 0; l < kActorLayers; ++l) {
        const SpriteFrameRecord* f = SpriteSetFrame(set, MonsterFrameEntry(0, l, motion, 0));
        if (f && (f->m_wFlags & FRAME_MAIN)) {
            layer = l;
            break;
        }
    }
    return StripTicks(Strip{set, MonsterFrameEntry(0, layer, motion, 0)}, hit);
}

int MainLayer(const ActorRecord* a) {
    return a->m_iMainLayer >= 0 && a->m_iMainLayer < kActorLayers ? a->m_iMainLayer : 0;
}

} // namespace

// ---- Setting a motion ---------------------------------------------------------------------

void ActorMotionSet(int slot, int motion) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    a->m_iMotion = motion;
    CountersClear(a);
    if (motion != MOTION_DIE) return;
    a->m_fCastDone = 0.0f;
    a->m_fCastTotal = 0.0f;
    a->m_iCastKind = 0;
    a->m_iCastTarget = kActorNone;
    if (a == OwnActor()) SoundPlay(kSoundDeath, 0);
}

void ActorMotionChange(int slot, int motion) {
    ActorRecord* a = ActorAt(slot);
    if (!a || a->m_iMotion == motion) return;
    if (motion == MOTION_DIE && IsDead(a)) {
        ActorMotionSet(slot, motion);
        return;
    }
    a->m_iMotion = motion;
    CountersClear(a);
}

void ActorStanceSet(int slot) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return;
    if (a->m_iKind == ACTOR_MONSTER)
        ActorMotionSet(slot, MOTION_STANCE);
    else if (a->m_iWeapon >= 0 && a->m_iWeapon < kWeaponClasses)
        ActorMotionSet(slot, MOTION_STANCE + a->m_iWeapon);
}

void ActorStanceRefresh(int slot) {
    const ActorRecord* a = ActorAt(slot);
    if (a && a->m_iMotion >= MOTION_STANCE && a->m_iMotion < MOTION_ATTACK) ActorStanceSet(slot);
}

void ActorAttackMotionSet(int slot) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return;
    if (a->m_iKind == ACTOR_MONSTER)
        ActorMotionSet(slot, MOTION_ATTACK);
    else if (a->m_iWeapon >= 0 && a->m_iWeapon < kWeaponClasses)
        ActorMotionSet(slot, MOTION_ATTACK + a->m_iWeapon);
}

void ActorHurtMotionSet(int slot, int force) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    if (IsDead(a) && !ActorDamagePending(slot)) {
        ActorMotionChange(slot, MOTION_DIE);
        a->m_bShowHp = 0;
        return;
    }
    const bool attacking =
        a->m_iKind == ACTOR_MONSTER ? a->m_iMotion == MOTION_ATTACK : PlayerAttacking(a->m_iMotion);
    if (force != 1 && attacking) return;
    ActorMotionSet(slot, MOTION_HURT);
}

// ---- Lengths and timing ---------------------------------------------------------------------

int PlayerMotionTicks(int slot, int motion) {
    return PlayerTicks(slot, motion, false);
}

int PlayerMotionHitTicks(int slot, int motion) {
    return PlayerTicks(slot, motion, true);
}

int MonsterMotionTicks(int slot, int motion) {
    return MonsterTicks(slot, motion, false);
}

int MonsterMotionHitTicks(int slot, int motion) {
    return MonsterTicks(slot, motion, true);
}

int ActorHitDelay(int slot) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return 0;
    int ticks;
    if (a->m_iKind == ACTOR_PLAYER)
        ticks = PlayerMotionHitTicks(slot, a->m_iMotion);
    else if (a->m_iKind == ACTOR_MONSTER)
        ticks = MonsterMotionHitTicks(slot, a->m_iMotion);
    else
        return 0;
    return Whole(static_cast<float>(ticks) / (a->m_fAnimSpeed + 1.0f));
}

void ActorAttackSpeedUpdate(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    int ticks;
    if (a->m_iKind == ACTOR_PLAYER)
        ticks = PlayerMotionTicks(slot, MOTION_ATTACK);
    else if (a->m_iKind == ACTOR_MONSTER)
        ticks = MonsterMotionTicks(slot, MOTION_ATTACK);
    else
        return;
    // Seconds the attack lasts against the seconds between two actions; a speed of 0 never acts.
    const float length = static_cast<float>(ticks) * 0.016666668f;
    if (a->m_iSpeed <= 0) {
        a->m_fAnimSpeed = 0.0f;
        return;
    }
    const float interval = 1000.0f / (static_cast<float>(a->m_iSpeed) * 10.0f);
    a->m_fAnimSpeed = interval < length ? length / interval : 0.0f;
}

void MonsterFramesFromTime(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    const SpriteSetView set = MonsterSpriteSet(a->m_iType);
    for (int l = 0; l < kActorLayers; ++l) {
        const Strip strip{set, MonsterFrameEntry(a->m_iDir4, l, a->m_iMotion, 0)};
        float remaining = a->m_fMotionTime;
        int step = 0;
        float tick = 0.0f;
        for (int s = 0; s < kSteps; ++s) {
            const SpriteFrameRecord* f = StepFrame(strip, s);
            if (!f) break;
            step = s;
            const float duration = f->m_wDuration;
            if (remaining - duration >= 1.0f) {
                tick = duration - 1.0f;
                remaining -= duration;
            } else {
                tick = remaining;
                break;
            }
        }
        a->m_fFrame[l] = static_cast<float>(step);
        a->m_fFrameTick[l] = tick;
    }
}

// ---- The per-frame step -----------------------------------------------------------------------

void PlayerAnimationUpdate(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    const int motion = a->m_iMotion;
    const Group group = PlayerGroup(motion);
    if (group == Group::None) return;
    const float add = fFrameTicks + (group == Group::Attack ? a->m_fAnimSpeed : 0.0f);
    a->m_fMotionTime += add;

    const int d = SpriteDirForMotion(motion, a->m_iDir8, a->m_iDir4);
    const int base = BodyFrameEntry(d, motion, 0);
    const Strip strips[4] = {
        {BodySpriteSet(a->m_iBody), base},
        {HeadSpriteSet(a->m_iHead), base},
        {TailSpriteSet(a->m_iHead), base},
        {WeaponSpriteSet(a->m_iBody, a->m_iWeapon), base},
    };
    // The weapon layer is stepped in the one-shots, the cast, the stances and the attacks.
    const bool weapon = group == Group::OneShot || group == Group::Attack ||
                        (group == Group::Loop && motion != MOTION_STAND && motion != MOTION_WALK);
    const int layers = weapon ? 4 : 3;

    for (int l = 0; l < layers; ++l) {
        const Strip& strip = strips[l];
        const bool driving = l == LAYER_BODY;
        // A missing body set ends the body's strip at once; other missing sets are skipped.
        if (!Loaded(strip.set) && !driving) continue;
        if (group == Group::Die) {
            if (Loaded(strip.set)) LayerHold(strip, &a->m_fFrame[l], &a->m_fFrameTick[l], add);
            continue;
        }
        const bool ended =
            !Loaded(strip.set) || LayerStep(strip, &a->m_fFrame[l], &a->m_fFrameTick[l], add);
        if (!ended) continue;
        if (!driving) {
            LayerRestart(a, l);
            continue;
        }
        if (group == Group::ShopPose) {
            // The body starts its pose again; head and tail run on.
            LayerRestart(a, l);
            a->m_fMotionTime = 0.0f;
            continue;
        }
        MotionEnd(a);
        if (group == Group::OneShot)
            OneShotEnd(slot, a);
        else if (group == Group::Attack)
            AttackEnd(slot, a);
        // Every layer starts over with the body: none steps further in this frame.
        return;
    }
}

void MonsterAnimationUpdate(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    const SpriteSetView set = MonsterSpriteSet(a->m_iType);
    if (!Loaded(set)) return;
    const Group group = MonsterGroup(a->m_iMotion);
    if (group == Group::None) return;
    const float add = fFrameTicks + (group == Group::Attack ? a->m_fAnimSpeed : 0.0f);
    a->m_fMotionTime += add;
    const int main = MainLayer(a);
    for (int l = 0; l < kActorLayers; ++l) {
        const Strip strip{set, MonsterFrameEntry(a->m_iDir4, l, a->m_iMotion, 0)};
        if (group == Group::Die) {
            LayerHold(strip, &a->m_fFrame[l], &a->m_fFrameTick[l], add);
            continue;
        }
        if (!LayerStep(strip, &a->m_fFrame[l], &a->m_fFrameTick[l], add)) continue;
        if (l != main) {
            LayerRestart(a, l);
            continue;
        }
        MotionEnd(a);
        if (group == Group::OneShot)
            OneShotEnd(slot, a);
        else if (group == Group::Attack)
            AttackEnd(slot, a);
        return; // the layers after the main one wait for the next frame
    }
}

void NpcAnimationUpdate(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    const SpriteSetView set = NpcSpriteSet(a->m_iType);
    if (!Loaded(set)) return;
    a->m_fMotionTime += fFrameTicks;
    const Strip strip{set, NpcFrameEntry(a->m_iDir4, a->m_iType, 0)};
    if (LayerStep(strip, &a->m_fFrame[0], &a->m_fFrameTick[0], fFrameTicks)) MotionEnd(a);
}

void ActorEmotionUpdate(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a || a->m_iEmotion < 1 || a->m_iEmotion > kEmotions) return;
    const SpriteSetView set = EmotionSpriteSet(a->m_iEmotion);
    for (int t = 0; t < kEmotionTracks; ++t) {
        const Strip strip{set, EmotionFrameEntry(a->m_iEmotion, t, 0)};
        int32_t& step = a->m_iEmotionFrame[t];
        int32_t& tick = a->m_iEmotionTick[t];
        tick += iFrameTicks;
        bool ended = true;
        if (const SpriteFrameRecord* f = StepFrame(strip, step)) {
            ended = false;
            if (tick >= f->m_wDuration) {
                ++step;
                tick = 0;
                ended = !StepFrame(strip, step);
            }
        }
        if (!ended) continue;
        step = 0;
        tick = 0;
        // Track 0 plays once and takes the icon with it; the others loop while it lasts.
        if (t == 0) {
            a->m_iEmotion = 0;
            return;
        }
    }
}

void ActorAnimationUpdate() {
    for (int slot = 1; slot < kActorSlots; ++slot) {
        const ActorRecord* a = ActorAt(slot);
        if (!a || a->m_bUsed != 1) continue;
        switch (a->m_iKind) {
        case ACTOR_PLAYER:
            PlayerAnimationUpdate(slot);
            break;
        case ACTOR_NPC:
            NpcAnimationUpdate(slot);
            break;
        case ACTOR_MONSTER:
            MonsterAnimationUpdate(slot);
            break;
        default:
            break;
        }
        ActorEmotionUpdate(slot);
    }
}
