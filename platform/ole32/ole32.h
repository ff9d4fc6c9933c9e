// OLE32 subset: the COM initialisation calls the runtime makes. No COM objects are offered, so
// initialising succeeds and drag-and-drop registrations have nothing to revoke.
#pragma once

#include "platform/common/wintypes.h"

using HRESULT = LONG;
#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057))
#define DRAGDROP_E_NOTREGISTERED (static_cast<HRESULT>(0x80040100))

// S_OK on a thread's first call, S_FALSE on a repeated one (each is paired with CoUninitialize).
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();
HRESULT RevokeDragDrop(HWND hwnd);
