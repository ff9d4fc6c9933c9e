// The numbers of the player's windows, images, fonts and gadgets, and the procedures that make
// them at start-up.
#pragma once

#include <cstdint>

#include "platform/user32/user32.h"

// Windows.
constexpr int32_t kMainWindow = 0;
constexpr int32_t kListWindow = 1;
constexpr int32_t kListOffsetY = 75;  // the list window stands this far below the main window
constexpr int32_t kListFullHeight = 330;

// Images.
constexpr int32_t kImgTicker = 0;
constexpr int32_t kImgMainSkin = 2;
constexpr int32_t kImgRecordSkin = 3;
constexpr int32_t kImgBar = 8;
constexpr int32_t kImgHoverFrame = 13;
constexpr int32_t kImgVolume = 24;
constexpr int32_t kImgBarBackdrop = 27;
constexpr int32_t kImgPosition = 29;
constexpr int32_t kImgListSkin = 33;
constexpr int32_t kImgTime = 34;

// Fonts.
constexpr int32_t kFontTicker = 4;
constexpr int32_t kFontClose = 5;
constexpr int32_t kFontVolume = 6;
constexpr int32_t kFontTime = 7;

// Gadgets of the main window.
constexpr int32_t kGadTicker = 0;
constexpr int32_t kGadTitle = 12;
constexpr int32_t kGadPrevious = 14;
constexpr int32_t kGadPause = 15;
constexpr int32_t kGadRecord = 16;
constexpr int32_t kGadNext = 17;
constexpr int32_t kGadPlaylistButton = 18;
constexpr int32_t kGadClose = 23;
constexpr int32_t kGadVolume = 24;
constexpr int32_t kGadVolumeValue = 25;
constexpr int32_t kGadClock = 26;
constexpr int32_t kGadPlayAll = 28;
constexpr int32_t kGadPosition = 30;
constexpr int32_t kGadHoverFrame = 31;
constexpr int32_t kGadPlay = 32;
constexpr int32_t kGadTime = 34;
constexpr int32_t kGadFirstBar = 303;  // bars are 303, 308, ..., 303 + `bar_id_span`

// Gadgets of the list window.
constexpr int32_t kGadOpenFile = 9;
constexpr int32_t kGadStationsLink = 10;
constexpr int32_t kGadStationHeader = 11;
constexpr int32_t kGadPlaylistPanel = 19;
constexpr int32_t kGadStationPanel = 20;
constexpr int32_t kGadStationBox = 21;
constexpr int32_t kGadPlaylistBox = 22;

// Places outside the windows where hidden gadgets wait.
constexpr int32_t kParkTime = 8000;
constexpr int32_t kParkTitle = 8000;

void create_fonts();
void create_skin_images();
void create_drawing_images();
// Window 0 with its background.
void open_main_window();
void create_main_gadgets();
// Window 1 at the main window's x and y + 75; 0 when it cannot be opened.
intptr_t open_list_window();
void create_list_gadgets();

// Keeps the list window under the main window while the main window is dragged.
LRESULT main_window_callback(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
