// System metrics, parameters and colours.
#include "platform/display/display.h"
#include "platform/user32/user32.h"

namespace {

// Windows 10's default colours, indexed by COLOR_*.
constexpr COLORREF kSysColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240),
};
// Derived from the table, so GetSysColor's bound follows the table's length.
constexpr int kSysColorCount = sizeof(kSysColors) / sizeof(kSysColors[0]);

int screen_metric(bool height) {
    // Starts at 0, so a backend that sets nothing reports 0.
    int32_t w = 0, h = 0;
    rt::display::backend().screen_size(&w, &h);
    return height ? h : w;
}

}  // namespace

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXSCREEN:
        // The full-screen and virtual-screen sizes are all the single screen size; SM_CMONITORS
        // reports 1.
        case SM_CXFULLSCREEN:
        case SM_CXVIRTUALSCREEN:
            return screen_metric(false);
        case SM_CYSCREEN:
        case SM_CYFULLSCREEN:
        case SM_CYVIRTUALSCREEN:
            return screen_metric(true);
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 17;
        case SM_CYCAPTION:
            return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXFIXEDFRAME:
        case SM_CYFIXEDFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYMENU:
            return 20;
        case SM_CXMIN:
            return 136;
        case SM_CYMIN:
            return 39;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_CMOUSEBUTTONS:
            return 3;
        case SM_MOUSEWHEELPRESENT:
        case SM_CMONITORS:
            return 1;
        // Metrics not listed report 0.
        default:
            return 0;
    }
}

BOOL SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT) {
    // A null pvParam fails before uiAction is even looked at; uiParam and fWinIni are ignored.
    if (!pvParam) return FALSE;
    switch (uiAction) {
        case SPI_GETDRAGFULLWINDOWS:
        case SPI_GETFONTSMOOTHING:
            *static_cast<BOOL*>(pvParam) = TRUE;
            return TRUE;
        case SPI_GETWHEELSCROLLLINES:
            *static_cast<UINT*>(pvParam) = 3;
            return TRUE;
        case SPI_GETWORKAREA:
            *static_cast<RECT*>(pvParam) = {0, 0, screen_metric(false), screen_metric(true)};
            return TRUE;
        default:
            // Actions not listed write nothing and return FALSE.
            return FALSE;
    }
}

DWORD GetSysColor(int nIndex) {
    // An index outside the table gives 0.
    return nIndex >= 0 && nIndex < kSysColorCount ? kSysColors[nIndex] : 0;
}
