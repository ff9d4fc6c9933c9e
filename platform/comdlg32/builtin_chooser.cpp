// The chooser made of our own controls: the folder on top, its entries in a list box (".." and
// folders first, then the files the chosen filter lets through), OK and Cancel. A double click
// or Enter opens a folder or takes a file; Escape cancels.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/comdlg32/chooser.h"
#include "platform/common/cp1251.h"
#include "platform/gdi32/gdi32.h"

namespace comdlg {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 440, kHeight = 340, kPad = 8, kButtonW = 88, kButtonH = 26;
constexpr int kListId = 100, kPathId = 101;
// Item data that marks a folder row, '..' included; file rows carry 0, which is how activate()
// tells the two apart.
constexpr LPARAM kFolder = 1;

// State of one open chooser, reached from the window procedure through GWLP_USERDATA; done ends
// run_loop, and result stays empty unless a file was taken.
struct Chooser {
    const Request* request;
    std::string dir;  // UTF-8
    HWND path = nullptr, list = nullptr;
    bool done = false;
    std::optional<std::string> result;
};

Chooser* chooser_of(HWND hwnd) {
    return reinterpret_cast<Chooser*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

struct Entry {
    std::string name;
    bool folder;
};

// Keeps every folder and only the files the filter matches. An error opening the folder gives an
// empty list through the error_code overload, and an entry whose type cannot be read counts as a
// file, so it must pass the filter.
std::vector<Entry> read_folder(const std::string& dir, const Filter& filter) {
    std::vector<Entry> out;
    std::error_code ec;
    for (const auto& e :
         fs::directory_iterator(dir, fs::directory_options::skip_permission_denied, ec)) {
        std::string name = e.path().filename().string();
        bool folder = e.is_directory(ec);
        if (folder || matches(filter, name)) out.push_back({name, folder});
    }
    // A folder sorts before any file; names of the same kind compare bytewise, so "B" comes before
    // "a".
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    return out;
}

void add_row(HWND list, const std::string& text, LPARAM data) {
    auto i = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), data);
}

// Normalises the path and drops a trailing slash except on the root, so "/home/u/../v/" becomes
// "/home/v". It then refills the list with '..' (not at the root) and the entries, with folder
// names shown ending in '/', and selects the first row.
void show_folder(Chooser* c, const std::string& dir) {
    c->dir = fs::path(dir).lexically_normal().string();
    if (c->dir.size() > 1 && c->dir.back() == '/') c->dir.pop_back();
    SetWindowTextA(c->path, cp1251::from_utf8(c->dir).c_str());
    SendMessageA(c->list, LB_RESETCONTENT, 0, 0);
    if (c->dir != "/") add_row(c->list, "..", kFolder);
    for (const Entry& e : read_folder(c->dir, c->request->filters[c->request->filter]))
        add_row(c->list, cp1251::from_utf8(e.name) + (e.folder ? "/" : ""), e.folder ? kFolder : 0);
    SendMessageA(c->list, LB_SETCURSEL, 0, 0);
}

// Sizes the buffer one byte past LB_GETTEXTLEN for the terminator and trims it to the length
// LB_GETTEXT returns. It then strips the folder '/' and converts the text back to UTF-8.
std::string row_name(HWND list, int i) {
    std::string text(
        static_cast<size_t>(std::max<LRESULT>(0, SendMessageA(list, LB_GETTEXTLEN, i, 0))) + 1,
        '\0');
    text.resize(static_cast<size_t>(
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
    if (!text.empty() && text.back() == '/') text.pop_back();
    return cp1251::to_utf8(text);
}

// Opens the selected folder or takes the selected file.
void activate(Chooser* c) {
    int i = static_cast<int>(SendMessageA(c->list, LB_GETCURSEL, 0, 0));
    if (i < 0) return;
    std::string name = row_name(c->list, i);
    bool folder = SendMessageA(c->list, LB_GETITEMDATA, i, 0) == kFolder;
    // Joining on the root avoids a double slash. '..' takes the parent instead, so "/home" goes to
    // "/", and an empty parent falls back to the root below.
    std::string path = c->dir == "/" ? "/" + name : c->dir + "/" + name;
    if (name == "..") path = fs::path(c->dir).parent_path().string();
    if (folder) {
        show_folder(c, path.empty() ? "/" : path);
        return;
    }
    c->result = path;
    c->done = true;
}

void on_command(HWND hwnd, WPARAM wp) {
    Chooser* c = chooser_of(hwnd);
    if (!c) return;
    // OK and a double click on the list both act on the selection; Cancel only sets done, leaving
    // result empty.
    if (LOWORD(wp) == IDOK || (LOWORD(wp) == kListId && HIWORD(wp) == LBN_DBLCLK)) activate(c);
    if (LOWORD(wp) == IDCANCEL) c->done = true;
}

LRESULT CALLBACK chooser_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            on_command(hwnd, wp);
            return 0;
        // Closing acts as a cancel; the window is not destroyed here but by run_builtin_chooser
        // once the loop has ended.
        case WM_CLOSE:
            if (Chooser* c = chooser_of(hwnd)) c->done = true;
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

// The id is passed as the menu handle, which WM_COMMAND later reports in LOWORD(wParam); each
// control gets the stock GUI font.
HWND child(HWND parent, const char* cls, const char* text, DWORD style, RECT r, int id) {
    HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return h;
}

HWND create_window(Chooser* c) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = chooser_proc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "RtFileChooser";
    RegisterClassExA(&wc);  // fails harmlessly when already there
    // Centres the window on the screen.
    int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2,
        y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    std::string title =
        cp1251::from_utf8(c->request->title.empty() ? "Открыть" : c->request->title);
    HWND w = CreateWindowExA(WS_EX_TOPMOST, "RtFileChooser", title.c_str(), WS_POPUP, x, y, kWidth,
                             kHeight, c->request->owner, nullptr, nullptr, nullptr);
    if (!w) return nullptr;
    SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
    int bottom = kHeight - kPad - kButtonH;
    c->path = child(w, "Static", "", SS_LEFT | SS_NOPREFIX, {kPad, kPad, kWidth - kPad, kPad + 18},
                    kPathId);
    // LBS_NOTIFY is what makes a double click reach on_command as LBN_DBLCLK.
    c->list = child(w, "ListBox", "", WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP,
                    {kPad, kPad + 22, kWidth - kPad, bottom - kPad}, kListId);
    // OK and Cancel sit at the bottom right, each kButtonW wide with kPad between them.
    child(w, "Button", "OK", BS_DEFPUSHBUTTON,
          {kWidth - 2 * (kButtonW + kPad), bottom, kWidth - kButtonW - 2 * kPad, bottom + kButtonH},
          IDOK);
    child(w, "Button", "Отмена", BS_PUSHBUTTON,
          {kWidth - kButtonW - kPad, bottom, kWidth - kPad, bottom + kButtonH}, IDCANCEL);
    return w;
}

// Selects the row whose text is exactly the initial name in the code page; folder rows end in '/',
// so a plain name can only select a file row.
void select_initial(Chooser* c) {
    if (c->request->initial_name.empty()) return;
    std::string name = cp1251::from_utf8(c->request->initial_name);
    auto i = SendMessageA(c->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(name.c_str()));
    if (i != LB_ERR) SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// Catches Escape and Enter for the chooser or any of its controls before translation and dispatch,
// so they act whichever control has focus; returning true keeps the key from being dispatched.
bool handle_key(Chooser* c, HWND w, const MSG& m) {
    if (m.message != WM_KEYDOWN || (m.hwnd != w && !IsChild(w, m.hwnd))) return false;
    if (m.wParam == VK_ESCAPE) c->done = true;
    if (m.wParam == VK_RETURN) activate(c);
    return m.wParam == VK_ESCAPE || m.wParam == VK_RETURN;
}

// Pumps the thread's messages until done is set. A WM_QUIT (GetMessageA returning 0) is posted
// again so the caller's own loop still sees it, and both it and an error (-1) end the chooser with
// no result.
void run_loop(Chooser* c, HWND w) {
    MSG m;
    while (!c->done) {
        BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (handle_key(c, w, m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace

// The window must hold the chooser pointer before the folder is shown. The ModalScope disables the
// other windows only while the loop runs and re-enables them before the window is destroyed and
// the owner made active again.
std::optional<std::string> run_builtin_chooser(const Request& r) {
    Chooser c{&r, {}, nullptr, nullptr, false, std::nullopt};
    HWND w = create_window(&c);
    if (!w) return std::nullopt;
    show_folder(&c, r.initial_dir);
    select_initial(&c);
    {
        ModalScope modal(w);
        ShowWindow(w, SW_SHOW);
        SetActiveWindow(w);
        SetFocus(c.list);
        run_loop(&c, w);
    }
    DestroyWindow(w);
    if (r.owner && IsWindow(r.owner)) SetActiveWindow(r.owner);
    return c.result;
}

}  // namespace comdlg
