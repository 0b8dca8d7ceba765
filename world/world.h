// The game world as the rest of the client calls it.
#pragma once

#include "platform/win.h"

// ---- Sprite animation sets (placeholders until their loaders are built) ---------------------
void BodySpriteSetLoad(int bodySet); // body set 1..31: its texture and ".cd1" set, once
void HeadSpriteSetLoad(int head);    // head 0..99: its head and tail textures and sets, once
