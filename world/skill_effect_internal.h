// What the skill-effect start and update share inside the world: the random turn of the
// moving effects and a vector turned by a matrix.
#pragma once

#include "platform/d3dx.h"

// RotationX(a) x RotationY(b) x RotationZ(c), each angle (RandomInt(1200) - 600) x 0.1
// degrees: -60 to +59.9. The three angles are drawn in that order.
D3DXMATRIX SkillEffectRandomTurn();
// The row vector (x, y, z) times m.
D3DXVECTOR3 SkillEffectTurned(const D3DXMATRIX& m, float x, float y, float z);
