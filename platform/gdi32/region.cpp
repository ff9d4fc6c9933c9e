// Rectangular regions and the clip rectangle of a DC.
#include <algorithm>

#include "platform/gdi32/objects.h"

using namespace rt::gdi;

namespace {

// A rectangle with no width or no height is empty, whatever its corners.
int region_type(const RECT& r) {
    return (r.left >= r.right || r.top >= r.bottom) ? NULLREGION : SIMPLEREGION;
}

// Corners may come in any order, so (10, 5, 0, 0) becomes {0, 0, 10, 5}.
RECT normalized(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The sums are formed in 64 bits, so adding the offset does not overflow int before rect_of
// converts the result back.
RECT shifted(const RECT& r, POINT by) {
    return rect_of({int64_t{r.left} + by.x, int64_t{r.top} + by.y, int64_t{r.right} + by.x,
                    int64_t{r.bottom} + by.y});
}

bool empty(const RECT& r) {
    return region_type(r) == NULLREGION;
}

// The union of two rectangles when it is itself a rectangle.
bool rect_union(const RECT& a, const RECT& b, RECT* out) {
    // If one rectangle is empty, the union is the other. Otherwise the bounding box is used only
    // when the rectangles share rows and touch or overlap, share columns in the same way, or one
    // holds the other. For example, {0,0,10,10} and {10,0,20,10} give {0,0,20,10}, while diagonal
    // rectangles fail.
    if (empty(a)) return *out = b, true;
    if (empty(b)) return *out = a, true;
    RECT u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
           std::max(a.bottom, b.bottom)};
    bool same_rows =
        a.top == b.top && a.bottom == b.bottom && a.left <= b.right && b.left <= a.right;
    bool same_cols =
        a.left == b.left && a.right == b.right && a.top <= b.bottom && b.top <= a.bottom;
    bool contains =
        (u.left == a.left && u.top == a.top && u.right == a.right && u.bottom == a.bottom) ||
        (u.left == b.left && u.top == b.top && u.right == b.right && u.bottom == b.bottom);
    if (!same_rows && !same_cols && !contains) return false;
    *out = u;
    return true;
}

// a minus b when the rest is one rectangle.
bool rect_diff(const RECT& a, const RECT& b, RECT* out) {
    // Example: {0,0,10,10} minus {5,-5,20,20} overlaps in {5,0,10,10}, which spans the full height
    // and reaches the right edge, so {0,0,5,10} is left. A cut that leaves an L shape or a hole
    // fails, and a full cover leaves an empty rectangle.
    RECT i = rect_of(intersect(box_of(a), box_of(b)));
    if (empty(i)) return *out = a, true;
    RECT r = a;
    if (i.top == a.top && i.bottom == a.bottom) {
        if (i.left == a.left)
            r.left = i.right;
        else if (i.right == a.right)
            r.right = i.left;
        else
            return false;
    } else if (i.left == a.left && i.right == a.right) {
        if (i.top == a.top)
            r.top = i.bottom;
        else if (i.bottom == a.bottom)
            r.bottom = i.top;
        else
            return false;
    } else {
        return false;
    }
    *out = r;
    return true;
}

}  // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto r = std::make_shared<Region>();
    r->box = normalized(x1, y1, x2, y2);
    return static_cast<HRGN>(add_object(r));
}

HRGN CreateRectRgnIndirect(const RECT* lprect) {
    return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom)
                  : nullptr;
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    auto r = get_object<Region>(hrgn, OBJ_REGION);
    if (!r || !lprc) return ERROR;
    *lprc = empty(r->box) ? RECT{0, 0, 0, 0} : r->box;
    return region_type(r->box);
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    auto dst = get_object<Region>(hrgnDst, OBJ_REGION);
    auto a = get_object<Region>(hrgnSrc1, OBJ_REGION);
    // RGN_COPY reuses the first source, so hrgnSrc2 is not looked up and may be null.
    auto b = iMode == RGN_COPY ? a : get_object<Region>(hrgnSrc2, OBJ_REGION);
    if (!dst || !a || !b) return ERROR;
    RECT out;
    switch (iMode) {
        case RGN_COPY:
            out = a->box;
            break;
        case RGN_AND:
            out = rect_of(intersect(box_of(a->box), box_of(b->box)));
            break;
        case RGN_OR:
            // A union or difference that is not one rectangle returns ERROR and leaves dst
            // unchanged.
            if (!rect_union(a->box, b->box, &out)) return ERROR;
            break;
        case RGN_DIFF:
            if (!rect_diff(a->box, b->box, &out)) return ERROR;
            break;
        default:
            return ERROR;
    }
    // Empty results are stored as all zeros, the same form GetRgnBox reports.
    if (empty(out)) out = {0, 0, 0, 0};
    dst->box = out;
    return region_type(out);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    auto r = hrgn ? get_object<Region>(hrgn, OBJ_REGION) : nullptr;
    DcLock dc(hdc);
    if (!dc || (hrgn && !r)) return ERROR;
    // A null region removes the clip, so only the surface and the base clip still limit drawing.
    if (!r) {
        dc->clip.reset();
        return SIMPLEREGION;
    }
    // Region coordinates are device coordinates relative to the DC's window.
    dc->clip = shifted(r->box, dc->origin);
    return region_type(r->box);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DcLock dc(hdc);
    if (!dc) return ERROR;
    RECT add = shifted(RECT{left, top, right, bottom}, dc->origin);
    // With no clip yet, the rectangle is intersected with itself and becomes the clip. It is not
    // cut to the surface here, because target_of does that at draw time.
    RECT now = dc->clip ? *dc->clip : add;
    dc->clip = rect_of(intersect(box_of(now), box_of(add)));
    return region_type(*dc->clip);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    DcLock dc(hdc);
    if (!dc || !lprect) return ERROR;
    Target t;
    RECT box{0, 0, 0, 0};
    // The drawing clip is preferred, since it is already cut to the surface and the base clip. A
    // DC without pixels reports its raw clip, or an empty box. The result returns to logical
    // coordinates by subtracting the origin.
    if (target_of(*dc, &t))
        box = t.clip;
    else if (dc->clip)
        box = *dc->clip;
    *lprect = shifted(box, {-dc->origin.x, -dc->origin.y});
    return region_type(box);
}
