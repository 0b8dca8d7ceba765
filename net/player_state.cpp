// The own character's state tables.
#include "net/player_state.h"

ShortCutRecord aShortCut[kShortCutSlots];
