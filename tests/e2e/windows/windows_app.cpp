// A small program on the runtime for the end-to-end test: one borderless window with a text, a
// coloured panel holding a link, a list box and an exit link. It prints one line per event it
// takes from the queue, drags the window when its own body is pressed (as the player does), and
// ends when the exit link is clicked.
//
// Lines on stdout:
//   ready x=<window x> y=<window y> item_height=<list row height>
//   event code=<code> window=<window> gadget=<gadget> type=<type>
//   selected row=<row>            after a gadget event of the list box
//   drag                          a press on the body starts a drag
//   moved x=<x> y=<y>             the drag ended with the window there
//   exit
#include <cstdio>

#include "runtime/gadget/gadget.h"
#include "runtime/runtime.h"
#include "runtime/window/window.h"
#include "tests/e2e/windows/layout.h"

namespace {

constexpr int32_t kButtonDown = 513;
bool body_pressed = false;

// Sees every message of the program's windows before the runtime does: a press that lands on
// the window itself (not on a gadget, not on the panel) is a press on the body.
LRESULT watch_presses(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_LBUTTONDOWN) body_pressed = hwnd == wnd_handle(0);
    return kWndContinue;
}

void build_window() {
    using namespace e2e;
    wnd_open(0, kWinX, kWinY, kWinW, kWinH, "E2E", WS_POPUP);
    gad_text(kGadTitle, kTitle.x, kTitle.y, kTitle.w, kTitle.h, "Радио Толк");
    gad_container(kGadPanel, kPanel.x, kPanel.y, kPanel.w, kPanel.h);
    gad_link(kGadLink, kLink.x, kLink.y, kLink.w, kLink.h, "Ссылка", RGB(255, 0, 0));
    gad_close_list();
    gad_set_color(kGadPanel, 2, RGB(kPanelRgb[0], kPanelRgb[1], kPanelRgb[2]));
    gad_listbox(kGadList, kList.x, kList.y, kList.w, kList.h);
    for (const char* row : kRows) gad_add_item(kGadList, -1, row);
    gad_link(kGadExit, kExit.x, kExit.y, kExit.w, kExit.h, "Выход", RGB(255, 0, 0));
    wnd_set_callback(watch_presses);
}

void drag_from_body() {
    std::printf("drag\n");
    std::fflush(stdout);
    SendMessageA(wnd_handle(0), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    std::printf("moved x=%d y=%d\n", wnd_x(0), wnd_y(0));
}

}  // namespace

int main() {
    runtime_start();
    build_window();
    auto row_height = SendMessageA(gad_handle(e2e::kGadList), LB_GETITEMHEIGHT, 0, 0);
    std::printf("ready x=%d y=%d item_height=%ld\n", wnd_x(0), wnd_y(0),
                static_cast<long>(row_height));
    std::fflush(stdout);
    for (;;) {
        int32_t code = wnd_wait_event();
        intptr_t window = wnd_event_window(), gadget = wnd_event_gadget();
        int32_t type = wnd_event_type();
        std::printf("event code=%d window=%ld gadget=%ld type=%d\n", code,
                    static_cast<long>(window), static_cast<long>(gadget), type);
        if (code == EVENT_GADGET && gadget == e2e::kGadList)
            std::printf("selected row=%ld\n", static_cast<long>(gad_get_state(e2e::kGadList)));
        std::fflush(stdout);
        if (code == kButtonDown && window == 0 && body_pressed) {
            body_pressed = false;
            drag_from_body();
        }
        if (code == EVENT_GADGET && gadget == e2e::kGadExit && type == 0) break;
    }
    std::printf("exit\n");
    std::fflush(stdout);
    runtime_end();
    return 0;
}
