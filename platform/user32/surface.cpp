// Top-level windows keep their pixels in a memory surface that painting draws into; what was
// drawn is recorded as dirty rectangles and presented through the display backend when the
// thread next waits for messages, so many small repaints become one present.
#include <algorithm>
#include <vector>

#include "platform/gdi32/surface.h"
#include "platform/user32/display_window.h"
#include "platform/user32/internal.h"
#include "platform/user32/rect_math.h"
#include "platform/user32/update_region.h"

namespace user {
namespace {

HBITMAP new_dib(int32_t width, int32_t height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = std::max(width, 1);
    bmi.bmiHeader.biHeight = -std::max(height, 1);  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

int32_t width_of(const RECT& r) {
    return r.right - r.left;
}
int32_t height_of(const RECT& r) {
    return r.bottom - r.top;
}

struct OpenDC {
    HDC dc;
    HWND root;
    RECT clip;  // surface coordinates
};

// The DCs handed out and not yet released; guarded by user_lock. Only a few are open at a time
// (one per paint in progress), so a plain list is the quickest to search. Made with the first DC
// and never freed (DCs may be released from destructors that run at exit).
constinit std::vector<OpenDC>* g_open_dcs = nullptr;

}  // namespace

void create_surface(Window& w) {
    Lock lock(user_lock());
    const RECT& c = w.client;
    if (!w.display_id)
        w.display_id =
            rt::display::backend().create_window(c.left, c.top, width_of(c), height_of(c));
    w.surface = new_dib(width_of(c), height_of(c));
}

void resize_surface(Window& w) {
    Lock lock(user_lock());
    if (w.surface) DeleteObject(w.surface);
    w.surface = new_dib(width_of(w.client), height_of(w.client));
    w.dirty.clear();
}

void destroy_surface(Window& w) {
    Lock lock(user_lock());
    if (w.surface) DeleteObject(w.surface);
    w.surface = nullptr;
    if (w.display_id) rt::display::backend().destroy_window(w.display_id);
    w.display_id = 0;
}

RECT visible_clip(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return {0, 0, 0, 0};
    Lock lock(user_lock());
    return window_geometry(*w).clip;
}

void mark_dirty(Window& root, const RECT& surface_rect) {
    if (!rect_empty(surface_rect)) region_add_merging(root.dirty, surface_rect, kPresentSlack);
}

void mark_dirty(HWND root, const RECT& surface_rect) {
    Lock lock(user_lock());
    if (Window* w = locked_window(root)) mark_dirty(*w, surface_rect);
}

void present_dirty_windows(ThreadQueue& q) {
    struct Job {
        rt::display::WindowId id;
        HBITMAP surface;
        std::vector<rt::display::Rect> rects;
    };
    std::vector<Job> jobs;
    {
        Lock lock(user_lock());
        for (HWND top : top_level()) {
            Window* w = locked_window(top);
            if (!w || w->queue.get() != &q || w->dirty.empty() || !w->display_id) continue;
            region_settle(w->dirty, kPresentSlack);
            Job job{w->display_id, w->surface, {}};
            for (const RECT& r : w->dirty) job.rects.push_back({r.left, r.top, r.right, r.bottom});
            w->dirty.clear();
            jobs.push_back(std::move(job));
        }
    }
    GdiFlush();
    for (Job& job : jobs) {
        rt::gdi::SurfaceInfo info;
        if (!rt::gdi::bitmap_surface(job.surface, &info)) continue;
        rt::display::SurfaceView view{info.bits, info.width, info.height, info.stride};
        rt::display::backend().present(job.id, view, job.rects.data(),
                                       static_cast<int32_t>(job.rects.size()));
    }
}

}  // namespace user

using namespace user;

namespace user {

HDC open_window_dc(HWND hwnd, const RECT* limit) {
    Lock lock(user_lock());
    Window* w = locked_window(hwnd);
    return w ? open_window_dc(*w, limit) : nullptr;
}

HDC open_window_dc(Window& w, const RECT* limit) {
    const Window::Geometry& g = window_geometry(w);
    Window* root = g.root == w.hwnd ? &w : locked_window(g.root);
    if (!root || !root->surface) return nullptr;
    POINT origin{g.origin.x - g.root_origin.x, g.origin.y - g.root_origin.y};
    RECT clip = g.clip;
    if (limit) {
        rect_intersect(&clip, clip, rect_offset(*limit, origin.x, origin.y));
    }
    HDC dc = rt::gdi::create_surface_dc(root->surface, origin, clip);
    if (!dc) return nullptr;
    if (!g_open_dcs) g_open_dcs = new std::vector<OpenDC>;
    g_open_dcs->push_back({dc, g.root, clip});
    return dc;
}

}  // namespace user

// A DC on the top-level window's surface with the window's client origin and clipped to what
// can be seen of it. Whatever it draws is presented after ReleaseDC.
HDC GetDC(HWND hWnd) {
    return open_window_dc(hWnd, nullptr);
}

HDC GetWindowDC(HWND hWnd) {
    return GetDC(hWnd);
}

int ReleaseDC(HWND, HDC hDC) {
    {
        Lock lock(user_lock());
        if (!g_open_dcs) return 0;
        std::vector<OpenDC>& list = *g_open_dcs;
        auto it =
            std::find_if(list.begin(), list.end(), [&](const OpenDC& o) { return o.dc == hDC; });
        if (it == list.end()) return 0;
        OpenDC open = *it;
        *it = list.back();
        list.pop_back();
        if (Window* root = locked_window(open.root)) mark_dirty(*root, open.clip);
    }
    DeleteDC(hDC);
    return 1;
}

rt::display::WindowId rt_display_window_of(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return 0;
    Lock lock(user_lock());
    return w->display_id;
}
