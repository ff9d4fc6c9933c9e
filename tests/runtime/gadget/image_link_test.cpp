// Image and link gadgets: sizes, repainting at the moment an image is set, alpha over what lies
// beneath, drag threshold and clicks; the link's hover colour through capture, its click, and
// the colour extension's transparent background.
#include <algorithm>

#include "tests/runtime/gadget/kinds_fixture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

using ImageGadget = KindsTest;
using LinkGadget = KindsTest;

TEST_F(ImageGadget, TakesTheImageSizePlusTheClientEdge) {
    HANDLE bitmap = img_handle(static_cast<ObjNumber>(img_create(1, 17, 12) ? 1 : -1));
    struct {
        uint32_t ex_style;
        int width, height;
    } rows[] = {{0, 17, 12}, {WS_EX_CLIENTEDGE, 21, 16}};
    for (const auto& row : rows) {
        HWND h = reinterpret_cast<HWND>(gad_image_ex(5, 3, 4, 0, 0, bitmap, row.ex_style));
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, row.width) << row.ex_style;
        EXPECT_EQ(r.bottom - r.top, row.height) << row.ex_style;
        EXPECT_EQ(gad_get_state(5), reinterpret_cast<intptr_t>(bitmap));
    }
}

// The level display draws each bar into one image and hands it to the bar's gadget at once.
TEST_F(ImageGadget, EachGadgetShowsTheImageAsItWasWhenSet) {
    img_create(1, 10, 10);
    HANDLE shared = img_handle(1);
    gad_image(1, 10, 10, 10, 10, nullptr);
    gad_image(2, 30, 10, 10, 10, nullptr);
    fill_bitmap(shared, kRed);
    gad_set_state(1, reinterpret_cast<intptr_t>(shared));
    fill_bitmap(shared, kBlue);
    gad_set_state(2, reinterpret_cast<intptr_t>(shared));
    EXPECT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(pixel(35, 15), kBlue);
}

// Each step sets an image on one gadget: the control takes the image's size (a same-sized image
// leaves it as it is) and shows the image's present pixels where the control is now.
TEST_F(ImageGadget, SettingImagesResizesOnlyWhenTheSizeChangesAndPaintsWhereTheGadgetIs) {
    img_create(1, 10, 10);
    img_create(2, 20, 6);
    gad_image(4, 10, 10, 0, 0, img_handle(1));
    struct Step {
        const char* what;
        int image;
        POINT moved_to;  // {-1, -1}: stays
        COLORREF colour;
        SIZE size;
        POINT inside, outside;  // window points: the image's colour, and not the image's colour
    } steps[] = {
        {"wider and lower", 2, {-1, -1}, kRed, {20, 6}, {28, 14}, {12, 18}},
        {"same size again", 2, {-1, -1}, kBlue, {20, 6}, {28, 14}, {12, 18}},
        {"moved, same size", 2, {60, 30}, kGreen, {20, 6}, {62, 32}, {12, 12}},
        {"back to square", 1, {-1, -1}, kRed, {10, 10}, {62, 38}, {75, 32}},
    };
    HWND h = gad_handle(4);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.moved_to.x >= 0) gad_resize(4, step.moved_to.x, step.moved_to.y, -65535, -65535);
        fill_bitmap(img_handle(step.image), step.colour);
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(step.image)));
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, step.size.cx);
        EXPECT_EQ(r.bottom - r.top, step.size.cy);
        EXPECT_EQ(pixel(step.inside.x, step.inside.y), step.colour);
        EXPECT_NE(pixel(step.outside.x, step.outside.y), step.colour);
    }
}

// Every kind of image a gadget may be given: the DIB sections the runtime makes, a bitmap that
// is no DIB section, an icon. Each is set on a new gadget, which takes its size and shows it;
// the gadget's state answers the handle.
TEST_F(ImageGadget, ShowsBitmapsOfEveryKindAndIconsAtTheirSize) {
    img_create(1, 12, 8);
    fill_bitmap(img_handle(1), kRed);
    img_create_depth(2, 9, 5, 32);  // shown through its alpha copy, every pixel opaque
    fill_bitmap(img_handle(2), kGreen);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP device = CreateCompatibleBitmap(display, 14, 6);
    DeleteDC(display);
    fill_bitmap(device, kBlue);
    img_create(3, 10, 10);
    fill_bitmap(img_handle(3), kGreen);
    std::vector<uint8_t> opaque_mask(2 * 10, 0);  // word-aligned rows of zeros: opaque
    HBITMAP mask = CreateBitmap(10, 10, 1, 1, opaque_mask.data());
    ICONINFO info{TRUE, 0, 0, mask, static_cast<HBITMAP>(img_handle(3))};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    struct {
        const char* what;
        HANDLE image;
        SIZE size;
        COLORREF colour;
    } rows[] = {
        {"24-bit DIB section", img_handle(1), {12, 8}, kRed},
        {"icon", icon, {10, 10}, kGreen},
        {"device bitmap", device, {14, 6}, kBlue},
        {"32-bit DIB section", img_handle(2), {9, 5}, kGreen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HWND h = reinterpret_cast<HWND>(gad_image(4, 10, 10, 0, 0, nullptr));
        gad_set_state(4, reinterpret_cast<intptr_t>(row.image));
        EXPECT_EQ(gad_get_state(4), reinterpret_cast<intptr_t>(row.image));
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, row.size.cx);
        EXPECT_EQ(r.bottom - r.top, row.size.cy);
        EXPECT_EQ(pixel(10, 10), row.colour);
        EXPECT_EQ(pixel(10 + row.size.cx - 1, 10 + row.size.cy - 1), row.colour);
    }
    gad_set_state(4, 0);
    DestroyIcon(icon);
    DeleteObject(mask);
    DeleteObject(device);
}

// A program may subclass a gadget's control over the gadget's own procedure: its procedure
// sees the messages that set and paint the image, and the image still shows.
LRESULT counting_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WNDPROC counted_previous = nullptr;
int counted_set = 0, counted_paint = 0;
LRESULT counting_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == STM_SETIMAGE) ++counted_set;
    if (msg == WM_PAINT) ++counted_paint;
    return CallWindowProcA(counted_previous, hwnd, msg, wparam, lparam);
}

TEST_F(ImageGadget, AProcedureSubclassedOverTheGadgetSeesItsMessages) {
    img_create(1, 10, 10);
    fill_bitmap(img_handle(1), kRed);
    gad_image(4, 10, 10, 0, 0, nullptr);
    HWND h = gad_handle(4);
    counted_set = counted_paint = 0;
    counted_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc)));
    gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
    EXPECT_EQ(counted_set, 1);
    EXPECT_GE(counted_paint, 1);
    EXPECT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(SendMessageA(h, STM_GETIMAGE, IMAGE_BITMAP, 0),
              reinterpret_cast<LRESULT>(img_handle(1)));
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counted_previous));
}

// The display hands its gadgets images that mostly have the pixels they show already: those
// are not painted again, while anything that may have changed what the window shows still is.
// Each row shows a red image on a new gadget, does something to it, sets an image again and
// counts the gadget's paints at once (a subclassing procedure sees them), then looks at it.
void fill_part(HANDLE bitmap, RECT part, COLORREF colour) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &part, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
}

// What happens to a shown gadget before its image is set again. Image 1 is its red image.
void nothing(HWND) {}
void change_corner(HWND) {
    fill_part(img_handle(1), {9, 9, 10, 10}, kBlue);
}
void invalidate(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
}
void move_away(HWND) {
    gad_resize(4, 60, 30, -65535, -65535);
}
// The window is painted from the bitmap while it holds another gadget's picture.
void expose_other(HWND h) {
    fill_part(img_handle(1), {0, 0, 10, 10}, kBlue);
    InvalidateRect(h, nullptr, FALSE);
    while (wnd_poll_event()) {
    }
    fill_part(img_handle(1), {0, 0, 10, 10}, kRed);
}
void hide(HWND) {
    gad_hide(4, 1);
}
void hide_change(HWND) {
    gad_hide(4, 1);
    fill_part(img_handle(1), {9, 9, 10, 10}, kGreen);
}
void show(HWND) {
    gad_hide(4, 0);
}

TEST_F(ImageGadget, PixelsItShowsAlreadyAreNotPaintedAgain) {
    enum Painted { kNo, kYes, kEither };
    struct Row {
        const char* what;
        int bits;                 // of the images
        void (*disturb)(HWND h);  // before the image is set again
        int again;                // image set again: 1, or 2 (a copy of 1's pixels)
        void (*after)(HWND h);    // after it is set, before the window is looked at
        Painted painted;
        POINT at;  // window point, and the colour it must show
        COLORREF colour;
    };
    const Row rows[] = {
        {"the same image unchanged", 24, nothing, 1, nothing, kNo, {19, 19}, kRed},
        {"another bitmap with the same pixels", 24, nothing, 2, nothing, kNo, {19, 19}, kRed},
        {"one pixel changed", 24, change_corner, 1, nothing, kYes, {19, 19}, kBlue},
        {"invalidated, not yet painted", 24, invalidate, 1, nothing, kYes, {19, 19}, kRed},
        {"moved by the program", 24, move_away, 1, nothing, kEither, {69, 39}, kRed},
        {"exposed with another picture", 24, expose_other, 1, nothing, kYes, {19, 19}, kRed},
        {"hidden, set, shown again", 24, hide, 1, show, kEither, {19, 19}, kRed},
        {"hidden, changed, shown again", 24, hide_change, 1, show, kEither, {19, 19}, kGreen},
        {"alpha image unchanged", 32, nothing, 1, nothing, kNo, {19, 19}, kRed},
        {"alpha image, one pixel changed", 32, change_corner, 1, nothing, kYes, {19, 19}, kBlue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        img_create_depth(1, 10, 10, row.bits);
        img_create_depth(2, 10, 10, row.bits);
        fill_part(img_handle(1), {0, 0, 10, 10}, kRed);
        fill_part(img_handle(2), {0, 0, 10, 10}, kRed);
        HWND h = reinterpret_cast<HWND>(gad_image(4, 10, 10, 0, 0, nullptr));
        for (int shown = 0; shown < 2; ++shown) {  // taking its size, then shown for a while
            gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
            events();
        }
        counted_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc)));
        row.disturb(h);
        counted_paint = 0;
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(row.again)));
        if (row.painted != kEither) {
            EXPECT_EQ(counted_paint > 0, row.painted == kYes);
        }
        row.after(h);
        EXPECT_EQ(gad_get_state(4), reinterpret_cast<intptr_t>(img_handle(row.again)));
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, 10);
        EXPECT_EQ(r.bottom - r.top, 10);
        EXPECT_EQ(pixel(row.at.x, row.at.y), row.colour);
        EXPECT_EQ(pixel(row.at.x - 9, row.at.y - 9), kRed);
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counted_previous));
    }
}

// Its window no longer has the image's size (a client edge added by the program, which paints
// nothing): the same pixels are set at the right size again.
TEST_F(ImageGadget, TheSameImageRestoresTheSizeTheProgramChanged) {
    img_create(1, 10, 10);
    fill_bitmap(img_handle(1), kRed);
    HWND h = reinterpret_cast<HWND>(gad_image(4, 10, 10, 0, 0, nullptr));
    for (int shown = 0; shown < 2; ++shown) {
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
        events();
    }
    SetWindowLongPtrA(h, GWL_EXSTYLE, GetWindowLongPtrA(h, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 14);
    EXPECT_EQ(r.bottom - r.top, 14);
}

// The gadget remembers its window's size and client edge so that an image it shows already
// needs no query of the window. Whoever changes them (a resize, a move, a style change, by the
// program or the runtime), setting the same pixels again gives the window the image's size and
// shows the image there, and a gadget whose window was destroyed takes nothing from it.
void resize_by_program(HWND h) {
    SetWindowPos(h, nullptr, 0, 0, 25, 7, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}
void move_and_resize(HWND h) {
    MoveWindow(h, 40, 20, 3, 3, TRUE);
}
void resize_through_gadget(HWND) {
    gad_resize(4, -65535, -65535, 30, 30);
}
void add_client_edge(HWND h) {
    SetWindowLongPtrA(h, GWL_EXSTYLE, GetWindowLongPtrA(h, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
}
void add_edge_and_resize(HWND h) {
    add_client_edge(h);
    SetWindowPos(h, nullptr, 0, 0, 14, 14, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

TEST_F(ImageGadget, ASizeOrEdgeChangedByAnyoneIsSeenByTheNextSetOfTheSamePixels) {
    struct {
        const char* what;
        void (*change)(HWND h);
        SIZE size;     // of the window once the same pixels are set again
        POINT inside;  // window point inside the image, red
    } rows[] = {
        {"resized by SetWindowPos", resize_by_program, {10, 10}, {19, 19}},
        {"moved and resized", move_and_resize, {10, 10}, {49, 29}},
        {"resized through the gadget", resize_through_gadget, {10, 10}, {19, 19}},
        {"client edge added", add_client_edge, {14, 14}, {21, 21}},
        {"client edge added, sized to fit it", add_edge_and_resize, {14, 14}, {21, 21}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        img_create(1, 10, 10);
        fill_bitmap(img_handle(1), kRed);
        HWND h = reinterpret_cast<HWND>(gad_image(4, 10, 10, 0, 0, nullptr));
        for (int shown = 0; shown < 3; ++shown) {  // sized, then set while it fits
            gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
            events();
        }
        row.change(h);
        events();
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, row.size.cx);
        EXPECT_EQ(r.bottom - r.top, row.size.cy);
        EXPECT_EQ(pixel(row.inside.x, row.inside.y), kRed);
        // and once it fits again and has been painted in full, the same pixels are not painted
        // again (the set that resizes leaves the next one to paint in full)
        events();
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
        events();
        counted_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc)));
        counted_paint = 0;
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
        EXPECT_EQ(counted_paint, 0);
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counted_previous));
    }
}

// A procedure subclassed over the gadget may set the image while a change is announced: after
// it has passed the first announcement on, before the change is made, and before it passes the
// second on, after the change was made. The gadget has not seen the change made then, as when
// another thread changes the style while this one has not yet retrieved WM_STYLECHANGED.
UINT set_again_on = 0;  // the second announcement; the first is the message before it
int sets_around = 0;
LRESULT set_again_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto set = [] {
        ++sets_around;
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
    };
    if (set_again_on && msg == set_again_on - 1) {
        LRESULT result = CallWindowProcA(counted_previous, hwnd, msg, wparam, lparam);
        set();
        return result;
    }
    if (set_again_on && msg == set_again_on) {
        set_again_on = 0;  // once
        set();
    }
    return CallWindowProcA(counted_previous, hwnd, msg, wparam, lparam);
}

TEST_F(ImageGadget, ASubclassMaySetTheImageBeforeItPassesAChangeOn) {
    struct {
        const char* what;
        UINT on;
        void (*change)(HWND h);
        SIZE size;
    } rows[] = {
        {"client edge added", WM_STYLECHANGED, add_client_edge, {14, 14}},
        {"resized", WM_WINDOWPOSCHANGED, resize_by_program, {10, 10}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        img_create(1, 10, 10);
        fill_bitmap(img_handle(1), kRed);
        HWND h = reinterpret_cast<HWND>(gad_image(4, 10, 10, 0, 0, nullptr));
        for (int shown = 0; shown < 3; ++shown) {
            gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
            events();
        }
        counted_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(set_again_proc)));
        set_again_on = row.on;
        sets_around = 0;
        row.change(h);
        EXPECT_EQ(sets_around, 2) << "set while the change was announced";
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, row.size.cx);
        EXPECT_EQ(r.bottom - r.top, row.size.cy);
        events();
        gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, row.size.cx);
        EXPECT_EQ(r.bottom - r.top, row.size.cy);
        EXPECT_EQ(pixel(10 + row.size.cx / 2, 10 + row.size.cy / 2), kRed);
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counted_previous));
    }
}

TEST_F(ImageGadget, AGadgetMadeAgainAfterItsWindowWasDestroyedStartsAfresh) {
    img_create(1, 10, 10);
    fill_bitmap(img_handle(1), kRed);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // a window of another size each time, which may take the last one's handle slot
        HWND h = reinterpret_cast<HWND>(gad_image(4, 10, 10, 30 + round, 5, nullptr));
        EXPECT_EQ(gad_handle(4), h);
        for (int shown = 0; shown < 2; ++shown) {
            gad_set_state(4, reinterpret_cast<intptr_t>(img_handle(1)));
            events();
        }
        RECT r;
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right - r.left, 10);
        EXPECT_EQ(r.bottom - r.top, 10);
        EXPECT_EQ(pixel(19, 19), kRed);
        DestroyWindow(h);
        EXPECT_EQ(gad_handle(4), nullptr);
        events();
        EXPECT_NE(pixel(19, 19), kRed) << "the window's place is painted over";
    }
}

// The same bytes in another format are another picture. A one-pixel-wide column has 4-byte
// rows at 24 bits and at 32: bytes 00 00 FF 00 are an opaque red pixel at 24 bits and a fully
// transparent one at 32 (the container's green shows). Two rows, red then blue in memory, are
// red at the bottom when rows run bottom-up and red at the top when they run top-down.
HBITMAP column(int bits, int rows, const std::vector<uint32_t>& words) {
    BITMAPINFO info{};
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = 1;
    h.biHeight = rows;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (bitmap) std::copy(words.begin(), words.end(), static_cast<uint32_t*>(memory));
    return bitmap;
}

TEST_F(ImageGadget, TheSameBytesInAnotherFormatArePaintedAgain) {
    gad_container(9, 0, 0, 100, 50);
    gad_set_color(9, 2, static_cast<int32_t>(kGreen));
    const std::vector<uint32_t> red(4, 0x00FF0000u), red_blue{0x00FF0000u, 0x000000FFu};
    struct {
        const char* what;
        HBITMAP first, then;
        COLORREF top_first, top_then;  // the gadget's top pixel
    } rows[] = {
        {"32 bits, then 24", column(32, 4, red), column(24, 4, red), kGreen, kRed},
        {"bottom-up, then top-down", column(24, 2, red_blue), column(24, -2, red_blue), kBlue,
         kRed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.first && row.then);
        gad_image(3, 10, 10, 0, 0, nullptr);
        for (int shown = 0; shown < 2; ++shown) {
            gad_set_state(3, reinterpret_cast<intptr_t>(row.first));
            EXPECT_EQ(pixel(10, 10), row.top_first);
        }
        gad_set_state(3, reinterpret_cast<intptr_t>(row.then));
        EXPECT_EQ(pixel(10, 10), row.top_then);
        gad_set_state(3, 0);
        DeleteObject(row.first);
        DeleteObject(row.then);
    }
}

TEST_F(ImageGadget, TransparentPixelsShowWhatLiesBeneath) {
    gad_container(9, 0, 0, 100, 50);
    gad_set_color(9, 2, static_cast<int32_t>(kRed));
    img_create_depth(2, 20, 10, 32);
    BITMAP bm{};
    GetObjectA(img_handle(2), sizeof bm, &bm);
    auto* pixels = static_cast<uint32_t*>(bm.bmBits);
    for (int i = 0; i < 20 * 10; ++i) pixels[i] = (i % 20) < 10 ? 0x00000000u : 0xFF00FF00u;
    gad_image(3, 10, 10, 0, 0, img_handle(2));
    EXPECT_EQ(pixel(12, 15), kRed) << "alpha 0: the container's colour";
    EXPECT_EQ(pixel(25, 15), kGreen) << "alpha 255: the image";
}

TEST_F(ImageGadget, ClickDoubleClickAndDragThreshold) {
    img_create(1, 40, 20);
    gad_image(7, 10, 10, 0, 0, img_handle(1));
    namespace hl = rt::display::headless;
    auto type_of = [](const std::vector<SeenEvent>& seen) {
        std::vector<int32_t> types;
        for (const SeenEvent& e : seen)
            if (e.code == EVENT_GADGET && e.gadget == 7) types.push_back(e.type);
        return types;
    };
    struct {
        int move;
        std::vector<int32_t> expected;
    } rows[] = {{2, {0}}, {4, {0}}, {5, {0, 14002}}, {-5, {0, 14002}}};
    int x = kLeft + 15;
    for (const auto& row : rows) {
        hl::inject_button(x, kTop + 20, rt::display::MouseButton::kLeft, true);
        hl::inject_mouse_move(x + row.move, kTop + 20);
        hl::inject_button(x + row.move, kTop + 20, rt::display::MouseButton::kLeft, false);
        EXPECT_EQ(type_of(events()), row.expected) << "moved " << row.move;
        EXPECT_EQ(GetCapture(), nullptr);
        x += 7;  // presses apart: no double click with the next row
    }
    click(20, 20, 2);
    std::vector<int32_t> expected{0, 2};
    EXPECT_EQ(type_of(events()), expected);
}

TEST_F(LinkGadget, HoverColourWhileThePointerIsOverIt) {
    gad_container(9, 0, 0, 200, 60);
    gad_set_color(9, 2, static_cast<int32_t>(kGreen));
    HWND link = reinterpret_cast<HWND>(gad_link(4, 10, 10, 60, 16, "WWWW", kRed));
    RECT area{10, 10, 70, 26};
    auto reddish = [](COLORREF c) {
        return GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90;
    };
    auto dark = [](COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90; };
    EXPECT_EQ(count_pixels(area, reddish), 0);
    EXPECT_GT(count_pixels(area, dark), 10) << "front colour black by default";
    rt::display::headless::inject_mouse_move(kLeft + 15, kTop + 15);
    events();
    EXPECT_EQ(GetCapture(), link);
    EXPECT_GT(count_pixels(area, reddish), 10);
    EXPECT_EQ(count_pixels(area, dark), 0);
    rt::display::headless::inject_mouse_move(kLeft + 150, kTop + 50);
    events();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(count_pixels(area, reddish), 0);
}

TEST_F(LinkGadget, ReleasingTheButtonOnItIsAClick) {
    gad_link(4, 10, 10, 60, 16, "Exit", kRed);
    click(15, 15);
    std::vector<SeenEvent> seen = gadget_events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].gadget, 4);
    EXPECT_EQ(seen[0].type, 0);
}

TEST_F(LinkGadget, TransparentBackgroundLeavesThePixelsBeneath) {
    gad_container(9, 0, 0, 200, 60);
    gad_set_color(9, 2, static_cast<int32_t>(kBlue));
    gad_link(4, 10, 10, 60, 16, "", kRed);
    HWND container = gad_handle(9), window = wnd_handle(0);
    auto before_container = GetWindowLongPtrA(container, GWLP_WNDPROC);
    auto before_window = GetWindowLongPtrA(window, GWLP_WNDPROC);
    EXPECT_EQ(pixel(20, 15), GetSysColor(COLOR_BTNFACE)) << "the parent's default brush";
    gad_set_colors_ex(4, -1, kColorTransparent);
    EXPECT_EQ(pixel(20, 15), kBlue);
    gad_set_colors_ex(4, kColorUnchanged, kColorUnchanged);  // registered once, still clear
    InvalidateRect(gad_handle(4), nullptr, TRUE);
    EXPECT_EQ(pixel(20, 15), kBlue);
    gad_end_colors_ex();
    EXPECT_EQ(GetWindowLongPtrA(container, GWLP_WNDPROC), before_container);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), before_window);
    gad_init_colors_ex();
}

}  // namespace
