#include "platform/ole32/ole32.h"

namespace {
thread_local int t_init_count = 0;
}

HRESULT CoInitialize(LPVOID) {
    return t_init_count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_init_count > 0) --t_init_count;
}

// Nothing is ever registered for dropping, as on a window that never called RegisterDragDrop.
HRESULT RevokeDragDrop(HWND) {
    return DRAGDROP_E_NOTREGISTERED;
}
