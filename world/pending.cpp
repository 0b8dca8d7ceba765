// Placeholders for the world calls whose Parts are not built yet (none are called yet).
#include "world/world.h"
