// The pre-game screens: the frame that draws the logo, login, server-list and character
// screens, and the button pressed on the current one.
#pragma once

#include "ui/ui.h"

// The button pressed on the current pre-game screen, 0 none; the release acts on it. The
// state machine clears it at every change of screen, so a release never lands on a button
// of the screen that came after the press.
extern int iLobbyButton;

void LobbyFrameRender(); // draws and presents one pre-game frame by phase and state
