// Stand-ins for the interface calls whose real versions are not written yet.
#include "ui/ui.h"
#include "ui/interface_sprites.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/personal_shop.h"
#include <cstring>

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
char szMsgBoxText[kMsgBoxTextSize];
char szErrorText[kErrorTextSize];
void WindowOpen(int) {}
int iLobbyButton;
void LobbyFrameRender() {}
BYTE aKeyDown[256];
ScreenQuad* pSprDesktop;
// Values the game initialisation sets, declared with it until their windows are built.
#include "shell/gameinit.h"
int iTexMouse = -1, iTexSystemIme = -1, iTexInterface = -1;
int iTexEffect = -1, iTexExtEffect = -1, iTexSkill = -1, iTexItem = -1, iTexLoading = -1;
char szItemDescText[kItemDescTextSize + 1];
ScreenVertex aPortraitQuad[4];
void WindowLayoutLoad() {}
// The own personal shop, until the shop windows are built.
int iPersonalShopState;
int aPersonalShopSlot[kPersonalShopRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
DWORD aPersonalShopPrice[kPersonalShopRows];
ScreenQuad* pSprBalloon;
