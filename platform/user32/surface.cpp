// Top-level windows keep their pixels in a memory surface that painting draws into; what was
// drawn is recorded as dirty rectangles and presented through the display backend when the
// thread next waits for messages, so many small repaints become one present.
#include <map>

#include "platform/gdi32/surface.h"
#include "platform/user32/display_window.h"
#include "platform/user32/internal.h"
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
    HWND hwnd;
    HWND root;
    RECT clip;  // surface coordinates
};

std::map<HDC, OpenDC>& open_dcs() {
    static std::map<HDC, OpenDC> map;
    return map;
}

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
    Lock lock(user_lock());
    HWND root = root_of(hwnd);
    POINT base = client_origin(root);
    RECT clip{0, 0, 0, 0};
    bool first = true;
    for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT)) {
        auto w = get_window(h);
        POINT o = client_origin(h);
        RECT c{o.x - base.x, o.y - base.y, o.x - base.x + width_of(w->client),
               o.y - base.y + height_of(w->client)};
        if (first)
            clip = c;
        else
            IntersectRect(&clip, &clip, &c);
        first = false;
    }
    return clip;
}

void mark_dirty(HWND root, const RECT& surface_rect) {
    auto w = get_window(root);
    if (!w || IsRectEmpty(&surface_rect)) return;
    Lock lock(user_lock());
    region_add(w->dirty, surface_rect);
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
            auto w = get_window(top);
            if (!w || w->queue.get() != &q || w->dirty.empty() || !w->display_id) continue;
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

// A DC on the top-level window's surface with the window's client origin and clipped to what
// can be seen of it. Whatever it draws is presented after ReleaseDC.
HDC GetDC(HWND hWnd) {
    auto w = get_window(hWnd);
    if (!w) return nullptr;
    Lock lock(user_lock());
    HWND root = root_of(hWnd);
    auto r = get_window(root);
    if (!r || !r->surface) return nullptr;
    POINT o = client_origin(hWnd), base = client_origin(root);
    RECT clip = visible_clip(hWnd);
    HDC dc = rt::gdi::create_surface_dc(r->surface, {o.x - base.x, o.y - base.y}, clip);
    if (dc) open_dcs()[dc] = {hWnd, root, clip};
    return dc;
}

namespace user {

// Limits an open DC to client rectangle r of its window (painting an update region).
void narrow_dc(HDC dc, const RECT& client_rect) {
    Lock lock(user_lock());
    auto it = open_dcs().find(dc);
    if (it == open_dcs().end()) return;
    POINT o = client_origin(it->second.hwnd), base = client_origin(it->second.root);
    RECT r = client_rect;
    OffsetRect(&r, o.x - base.x, o.y - base.y);
    IntersectRect(&it->second.clip, &it->second.clip, &r);
    IntersectClipRect(dc, client_rect.left, client_rect.top, client_rect.right, client_rect.bottom);
}

}  // namespace user

HDC GetWindowDC(HWND hWnd) {
    return GetDC(hWnd);
}

int ReleaseDC(HWND, HDC hDC) {
    OpenDC open;
    {
        Lock lock(user_lock());
        auto it = open_dcs().find(hDC);
        if (it == open_dcs().end()) return 0;
        open = it->second;
        open_dcs().erase(it);
    }
    mark_dirty(open.root, open.clip);
    DeleteDC(hDC);
    return 1;
}

rt::display::WindowId rt_display_window_of(HWND hwnd) {
    auto w = get_window(hwnd);
    if (!w) return 0;
    Lock lock(user_lock());
    return w->display_id;
}
