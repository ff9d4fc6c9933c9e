// Solid brushes shared by colour: one brush per colour with a reference count, under a lock
// because any window procedure may take or release one.
#include "platform/kernel32/kernel32.h"
#include "runtime/gadget/gadget_internal.h"

namespace {

struct BrushNode {
    BrushNode* next;
    int32_t color;
    HBRUSH brush;
    int32_t count;
};

CRITICAL_SECTION brush_lock;
BrushNode* brushes = nullptr;

}  // namespace

void gad_brush_cache_init() {
    InitializeCriticalSection(&brush_lock);
    brushes = nullptr;  // the nodes lived in the program heap of an earlier run
}

HBRUSH gad_brush_get(int32_t color) {
    EnterCriticalSection(&brush_lock);
    BrushNode* node = brushes;
    while (node && node->color != color) node = node->next;
    if (node) {
        ++node->count;
    } else {
        node =
            static_cast<BrushNode*>(HeapAlloc(program_heap, HEAP_ZERO_MEMORY, sizeof(BrushNode)));
        *node = {brushes, color, CreateSolidBrush(static_cast<COLORREF>(color)), 1};
        brushes = node;
    }
    HBRUSH brush = node->brush;
    LeaveCriticalSection(&brush_lock);
    return brush;
}

void gad_brush_release(HBRUSH brush) {
    if (!brush) return;
    EnterCriticalSection(&brush_lock);
    for (BrushNode** link = &brushes; *link; link = &(*link)->next) {
        BrushNode* node = *link;
        if (node->brush != brush) continue;
        if (--node->count == 0) {
            DeleteObject(node->brush);
            *link = node->next;
            HeapFree(program_heap, 0, node);
        }
        break;
    }
    LeaveCriticalSection(&brush_lock);
}
