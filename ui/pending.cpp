// Placeholders for the interface calls whose Parts are not built yet.
#include "ui/ui.h"

int iMouseX, iMouseY, iMouseOldX, iMouseOldY;
DWORD bRButtonDown;
int iLButtonHold, iRepeatTicks;
DWORD bCtrlDown;
DWORD dwImeProperty;

DWORD WindowIsOpen(int) { return 0; }
void WindowLayoutSave() {}
DWORD InterfaceSpritesCreate() { return 1; }
void InterfaceSpritesDelete() {}
void FrameRender() {}
void MouseHoldRepeat() {}
void MouseMove(HWND, LPARAM) {}
void MouseLButtonDown(HWND, LPARAM) {}
void MouseLButtonUp(HWND, LPARAM) {}
void MouseLButtonDblClk(HWND, LPARAM) {}
void MouseRButtonDown(HWND, LPARAM) {}
void MouseRButtonUp(HWND, LPARAM) {}
void MouseRButtonDblClk(HWND, LPARAM) {}
void MouseWheel(HWND, WPARAM, LPARAM) {}
void KeyDown(HWND, WPARAM) {}
void KeyUp(HWND, WPARAM) {}
int KeyChar(HWND, WPARAM) { return 0; }
void ImeInit(HWND) {}
void ImeInputLangChange(HWND) {}
BOOL ImeIsComposing(HWND) { return FALSE; }
void ImeStartComposition() {}
void ImeEndComposition() {}
void ImeComposition(WPARAM, LPARAM) {}
LRESULT ImeNotify(HWND, WPARAM, LPARAM) { return 0; }
void ChatLineAdd(const char*, int) {}
char szMsgBoxText[kMsgBoxTextSize];
char szErrorText[kErrorTextSize];
void WindowOpen(int) {}
