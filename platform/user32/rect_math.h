// Rectangle arithmetic inline, for the window layer's own use on every paint and invalidation;
// the Win32 rectangle calls (rect.cpp) are these with their pointer checks.
#pragma once

#include <algorithm>

#include "platform/common/wintypes.h"

namespace user {

inline bool rect_empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// a ∩ b into *out (all zero when they do not meet); true when it is not empty.
inline bool rect_intersect(RECT* out, const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    bool meet = !rect_empty(r);
    *out = meet ? r : RECT{0, 0, 0, 0};
    return meet;
}

// The bounding box of a and b, an empty one counting for nothing.
inline RECT rect_union(const RECT& a, const RECT& b) {
    if (rect_empty(a)) return b;
    if (rect_empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

inline RECT rect_offset(RECT r, LONG dx, LONG dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace user
