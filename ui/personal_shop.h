// The own personal shop (placeholders in ui/pending.cpp until the shop windows are built).
#pragma once

#include "platform/win.h"

constexpr int kPersonalShopRows = 8;
extern int iPersonalShopState;                      // 0 none, 1 being set up, 2 open
extern int aPersonalShopSlot[kPersonalShopRows];    // inventory slot of each row, -1 none
extern DWORD aPersonalShopPrice[kPersonalShopRows]; // the price of each row
