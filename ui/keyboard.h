// The keyboard's per-key memory, the chat line's keys and the keyboard's calls into the
// requests, the quick bar, the saves, the screenshot and the sounds.
#pragma once

#include "platform/win.h"

// 1 while a key that acts once per press is held (one byte per virtual key).
extern BYTE aKeyDown[256];

// The distance PRIOR and NEXT move the camera by, within its limits.
constexpr float kKeyZoomStep = 2.0f;

// RETURN in play with the chat box active: the typed line goes out (a command, or chat), the
// box empties, and the recalled whisper name and typed line move to the front of their lists.
void ChatBoxSend();
// UP (up 1) or DOWN (up 0) in play with the chat box active: with CONTROL the typed lines,
// without it the whisper names ("/name ", ready to whisper). Empty entries are passed over,
// so the cursor only ever rests on an entry that holds something; a list without any entry
// clears the box and both cursors.
void ChatBoxRecall(bool up);

// The keyboard's calls out; tests put fakes here. Defaults: the functions of the same names.
extern void (*pfnReqEmote)(int emote);
extern void (*pfnReqInsertKey)();
extern void (*pfnReqSetSecondName)();
extern void (*pfnDragAmountConfirm)();
extern void (*pfnShortCutUse)(int slot);
extern DWORD (*pfnScreenShotSave)();
extern void (*pfnReqTradeCancel)();
extern void (*pfnReqPartyAnswer)(int answer);
extern void (*pfnReqGuildAnswer)(int answer);
extern void (*pfnReqTradeAnswer)(int answer);
extern void (*pfnCharSettingsSave)();
extern void (*pfnWindowLayoutSave)();
extern void (*pfnKeySound)(int id, DWORD loop); // SoundPlay
