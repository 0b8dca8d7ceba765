// The Direct3D display: the display mode, the device with its fallbacks, the capability
// report and the pixel layout of the back buffer.
#pragma once

#include "engine/engine.h"
#include "platform/d3d.h"

// The small fixed block that holds the two Direct3D interfaces (each null until made).
struct D3DDeviceRecord {
    IDirect3D8* pD3D;
    IDirect3DDevice8* pDevice;
};

struct D3DDisplay {
    D3DDeviceRecord* pRecord;
    DWORD dwWidth, dwHeight, dwFormat;     // the chosen mode
    D3DDISPLAYMODE stDesktopMode;          // the desktop's; in full screen the chosen one
    D3DPRESENT_PARAMETERS stPresentParams; // as the device was made with them
    D3DCAPS8 stCaps;                       // of the device made
};

void D3DDisplayCtor(D3DDisplay* display);
void D3DDisplayDtor(D3DDisplay* display); // releases, then frees the device record
// Allocates the device record, creates Direct3D, reads the desktop mode and chooses the
// mode: 1, or 0 with iD3DErrorCode set (1, 2, 3 or 8).
DWORD D3DDisplayCreate(D3DDisplay* display);
// Fills the present parameters and creates the device on adapter 0 for hMainWnd: 1, or 0
// with iD3DErrorCode 4. On success the device's capabilities are kept in the object.
DWORD D3DDisplayCreateDevice(D3DDisplay* display, D3DDEVTYPE type, DWORD behaviour, DWORD lockable);
void D3DDisplayGetMode(D3DDisplay* display, DWORD* width, DWORD* height, DWORD* format);
// Writes the capability report of the kept capabilities; nothing when the file cannot be made.
void D3DDisplayWriteReport(D3DDisplay* display, const char* path);

// Clears the new device and derives the pixel mode, masks and shifts: 1 / 0.
DWORD RenderInit();
