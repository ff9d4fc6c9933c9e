// Rectangle helpers.
#include "platform/user32/rect_math.h"
#include "platform/user32/user32.h"

// The values are not normalized: left greater than right is stored as it is.
BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
    if (!lprc) return FALSE;
    *lprc = {xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) {
    return SetRect(lprc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
    if (!lprcDst || !lprcSrc) return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc) {
    // A null pointer counts as empty.
    return !lprc || user::rect_empty(*lprc);
}

// The right and bottom edges are outside the rectangle.
BOOL PtInRect(const RECT* lprc, POINT pt) {
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top &&
           pt.y < lprc->bottom;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    *lprc = {lprc->left + dx, lprc->top + dy, lprc->right + dx, lprc->bottom + dy};
    return TRUE;
}

// A negative dx or dy shrinks the rectangle. For example, {0,0,10,10} with dx = dy = 2 becomes
// {-2,-2,12,12}.
BOOL InflateRect(LPRECT lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    *lprc = {lprc->left - dx, lprc->top - dy, lprc->right + dx, lprc->bottom + dy};
    return TRUE;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
    if (!lprcDst || !a || !b) return FALSE;
    // When the rectangles do not meet, the destination is zeroed and the result is FALSE.
    return user::rect_intersect(lprcDst, *a, *b);
}

BOOL UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
    if (!lprcDst || !a || !b) return FALSE;
    *lprcDst = user::rect_union(*a, *b);
    // TRUE only when the union is not empty; an empty input counts for nothing.
    return !user::rect_empty(*lprcDst);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    // Null on either side gives FALSE.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
