// What the pre-game screens share among their own files: hit boxes, the click sound, the
// message boxes and the display copies of the login boxes.
#pragma once

#include "platform/win.h"

struct ScreenQuad;

constexpr int kLobbyButtonX = 452, kLobbyButtonY = 504; // the OK or Cancel of a box
constexpr int kVersionAlphaDialog = 255, kVersionAlphaOther = 155;

// Whether the cursor lies in the inclusive rectangle.
bool LobbyHit(int x0, int x1, int y0, int y1);
void LobbyClickSound(); // sound 0, once
// Posts a mouse move at the cursor, so that what lies under it is looked at again.
void LobbyCursorRefresh();

// Inside a screen scene, with the login dialog atlas bound: the box, its button (null none)
// and the text of szMsgBoxText.
void LobbyMessageBoxDraw(ScreenQuad* button);
void LobbyMessageTextDraw();
void LoginDialogDraw();
void ServerListDraw();

// A box's display copy built again from its text, the password box's as one '*' a byte so
// that its characters never stand in a second buffer; the caret when asked for and there
// is room. The display length (aEditShowLen) is the caller's.
void EditShowBuild(int id, bool caret);
// Clears a buffer that held a secret so that the stores are not dropped.
void LobbySecretWipe(void* p, size_t n);
