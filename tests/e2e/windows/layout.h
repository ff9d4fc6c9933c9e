// Where the end-to-end program puts its window and gadgets, shared with the test that drives
// it. Coordinates of gadgets are inside the window (the panel's link inside the panel).
#pragma once

#include <cstdint>

namespace e2e {

constexpr int32_t kWinX = 120, kWinY = 90, kWinW = 320, kWinH = 220;

struct Box {
    int32_t x, y, w, h;
};

constexpr int32_t kGadTitle = 1;  // a text gadget, transparent to the mouse
constexpr Box kTitle{10, 10, 140, 20};
constexpr int32_t kGadPanel = 2;  // a container with its own colour
constexpr Box kPanel{170, 10, 140, 60};
constexpr uint8_t kPanelRgb[3] = {40, 90, 160};
constexpr int32_t kGadLink = 3;  // a link inside the panel
constexpr Box kLink{10, 20, 100, 20};
constexpr int32_t kGadList = 4;  // a list box with a few rows
constexpr Box kList{10, 50, 150, 120};
constexpr const char* kRows[] = {"Европа Плюс", "Маяк", "Радио Рекорд", "Наше радио"};
constexpr int32_t kGadExit = 5;  // a link that ends the program
constexpr Box kExit{230, 190, 80, 20};

// A spot of the window's own body, away from every gadget: pressing there drags the window.
constexpr int32_t kBodyX = 250, kBodyY = 120;

}  // namespace e2e
