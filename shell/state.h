// The client state machine: phases, states and the tick that runs them.
#pragma once

#include "platform/win.h"

enum : DWORD {
    PHASE_LOGO = 0,
    PHASE_LOGIN = 1,
    PHASE_CHARACTER = 2,
    PHASE_LOADING = 4,
    PHASE_PLAY = 5,
    PHASE_EXIT = 99,
};

enum : DWORD {
    STATE_LOGO_LOAD = 0,
    STATE_LOGO_SHOW = 1,
    STATE_LOGO_END = 2,
    STATE_LOGIN_RESET = 5,
    STATE_LOGIN_LOAD = 6,
    STATE_LOGIN_FADEIN = 7,
    STATE_LOGIN_DIALOG = 8,
    STATE_LOGIN_MESSAGE = 9,
    STATE_LOGIN_SUBMIT = 10,
    STATE_LOGIN_WAIT = 11,
    STATE_SERVER_LIST = 12,
    STATE_SERVER_WAIT = 13,
    STATE_SERVER_RECONNECT = 14,
    STATE_CHAR_LIST_WAIT = 20,
    STATE_CHAR_SELECT = 21,
    STATE_CHAR_DELETE_ASK = 22,
    STATE_CHAR_DELETE_WAIT = 23,
    STATE_CHAR_MESSAGE = 24,
    STATE_CHAR_CREATE_MESSAGE = 25,
    STATE_CHAR_CREATE = 30,
    STATE_CHAR_CREATE_WAIT = 31,
    STATE_MAP_LOAD = 40,
    STATE_MAP_WAIT = 41,
    STATE_MAPCHANGE_LOAD = 42,
    STATE_MAPCHANGE_WAIT = 43,
    STATE_PLAY = 50,
    STATE_LEAVE = 51,
    STATE_LEAVE_WAIT = 52,
    STATE_EXIT_REQUEST = 95,
    STATE_EXIT_POSTED = 96,
};

extern DWORD iClientPhase;
extern DWORD iClientState;

void MainTick();  // one tick of the state machine, run by the frame tick (its first step: FrameRateCount)
