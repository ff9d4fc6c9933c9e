// Text, check box and list box gadgets over the platform's controls: colours answered to
// WM_CTLCOLORSTATIC as pixels, check states, list rows and selection, and the events of clicks.
#include "tests/runtime/gadget/kinds_fixture.h"

namespace {

// These are cast to int32_t for gad_set_color; the tables use -1 for a colour that is not set.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

using TextGadget = KindsTest;
using CheckBoxGadget = KindsTest;
using ListBoxGadget = KindsTest;

// Loose bounds, because smoothed text edges blend red into the background.
bool reddish(COLORREF c) {
    return GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90;
}

TEST_F(TextGadget, ColoursReachThePixelsThroughTheParentsAnswer) {
    // front is colour index 1 and back is index 2. background is the pixel expected beside the
    // text, and red_text says whether red glyph pixels should appear.
    struct {
        int32_t front, back;
        COLORREF background;
        bool red_text;
    } rows[] = {
        {-1, -1, GetSysColor(COLOR_BTNFACE), false},
        {-1, static_cast<int32_t>(kBlue), kBlue, false},
        {static_cast<int32_t>(kRed), -1, GetSysColor(COLOR_BTNFACE), true},
        {static_cast<int32_t>(kRed), static_cast<int32_t>(kBlue), kBlue, true},
    };
    for (const auto& row : rows) {
        // Creates gadget 3 again for each row with the same text and rectangle.
        gad_text(3, 10, 10, 80, 20, "WWWW");
        gad_set_color(3, 1, row.front);
        gad_set_color(3, 2, row.back);
        EXPECT_EQ(gad_get_color(3, 1), row.front);
        // (88, 18) lies inside the gadget's 10..90 by 10..30 area but right of the four letters,
        // so only the background shows there.
        EXPECT_EQ(pixel(88, 18), row.background) << row.front << " " << row.back;
        // More than 5 reddish pixels in the gadget's area counts as red text.
        EXPECT_EQ(count_pixels({10, 10, 90, 30}, reddish) > 5, row.red_text)
            << row.front << " " << row.back;
    }
}

TEST_F(CheckBoxGadget, StatesOfTwoAndThreeStateBoxes) {
    struct {
        uint32_t flags;
        intptr_t set, expected;
    } rows[] = {
        {0, 1, 1},           {0, -1, 1},        {0, 5, 1},         {0, 0, 0},
        {BS_3STATE, -1, -1}, {BS_3STATE, 1, 1}, {BS_3STATE, 0, 0},
    };
    for (const auto& row : rows) {
        gad_checkbox(28, 0, 0, 0, 0, "", row.flags);  // the player's stored on/off value
        gad_set_state(28, row.set);
        EXPECT_EQ(gad_get_state(28), row.expected) << row.flags << " " << row.set;
    }
}

TEST_F(CheckBoxGadget, UserClicksNeverReachTheIndeterminateState) {
    struct {
        uint32_t flags;
        intptr_t before;
        // State expected after each of three clicks. Even from -1 the first click gives 1.
        std::vector<intptr_t> after_clicks;
    } rows[] = {
        {0, 0, {1, 0, 1}},
        {BS_3STATE, 0, {1, 0, 1}},
        {BS_3STATE, -1, {1, 0, 1}},
    };
    for (const auto& row : rows) {
        gad_checkbox(4, 10, 10, 100, 20, "box", row.flags);
        gad_set_state(4, row.before);
        events();
        // The box spans x 10..110 and y 10..30, so clicks at 15, 25 and 35 on y 20 all land inside
        // it.
        int x = 15;
        for (intptr_t expected : row.after_clicks) {
            click(x, 20);
            x += 10;  // presses apart: no double click
            std::vector<SeenEvent> seen = gadget_events();
            EXPECT_EQ(gad_get_state(4), expected) << row.flags << " from " << row.before;
            // Each click must give exactly one gadget event, for gadget 4 with type 0.
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].gadget, 4);
            EXPECT_EQ(seen[0].type, 0);
        }
    }
}

TEST_F(ListBoxGadget, RowsSelectionAndText) {
    gad_listbox(22, 10, 10, 150, 100);
    // An empty list has no selection (-1) and empty text.
    EXPECT_EQ(gad_get_state(22), -1);
    EXPECT_STREQ(gad_get_text(22, str_position()), "");
    for (const char* row : {"a", "b", "c", "\xC2\xF1\xB8 \xEF\xEE\xE4\xF0\xFF\xE4"})
        EXPECT_EQ(gad_add_item(22, -1, row), 0);
    // Inserting at 0 shifts a, b, c and the fourth row to indices 1..4, so index 3 is "c" and
    // index 4 is the fourth row.
    gad_add_item(22, 0, "first");
    EXPECT_EQ(gad_count_items(22), 5);
    gad_set_state(22, 3);
    EXPECT_EQ(gad_get_state(22), 3);
    EXPECT_STREQ(gad_get_text(22, str_position()), "c");
    EXPECT_STREQ(gad_get_item_text(22, 4, str_position()), "\xC2\xF1\xB8 \xEF\xEE\xE4\xF0\xFF\xE4");
    // Index 9 is past the 5 rows: reading its text gives "", and setting its text returns -1.
    EXPECT_STREQ(gad_get_item_text(22, 9, str_position()), "");
    gad_set_item_data(22, 1, 77);
    // Replacing row 1's text ("a") keeps the item data 77 set on it.
    EXPECT_EQ(gad_set_item_text(22, 1, "A"), 0);
    EXPECT_EQ(gad_get_item_data(22, 1), 77);
    EXPECT_EQ(gad_set_item_text(22, 9, "x"), -1);
    // Setting the text selects the row holding it, "b" at index 2.
    gad_set_text(22, "b");
    EXPECT_EQ(gad_get_state(22), 2);
    gad_set_state(22, -1);
    EXPECT_EQ(gad_get_state(22), -1);
    // A row is selected first so the test can show that clearing the items also drops the
    // selection back to -1.
    gad_set_state(22, 1);
    gad_clear_items(22);
    EXPECT_EQ(gad_count_items(22), 0);
    EXPECT_EQ(gad_get_state(22), -1);
    EXPECT_STREQ(gad_get_text(22, str_position()), "");
}

TEST_F(ListBoxGadget, DoubleClickGivesTheRawMessageThenTheGadgetEvent) {
    // The handle gad_listbox returns is used as the list control's window.
    HWND list = reinterpret_cast<HWND>(gad_listbox(21, 10, 10, 150, 100));
    for (const char* row : {"one", "two", "three"}) gad_add_item(21, -1, row);
    RECT item;
    // Gets row 1's rectangle in list coordinates, then maps both corners into window 0, whose
    // coordinates click expects.
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    MapWindowPoints(list, wnd_handle(0), reinterpret_cast<POINT*>(&item), 2);
    events();
    click(item.left + 5, item.top + 2);
    std::vector<SeenEvent> single = gadget_events();
    // A single click gives two events, both of type 0.
    ASSERT_EQ(single.size(), 2u) << "selection change and release";
    for (const SeenEvent& e : single) EXPECT_EQ(e.type, 0);
    // A second press at the same point right after the first makes a double click.
    click(item.left + 5, item.top + 2);
    std::vector<SeenEvent> seen = gadget_events();
    ASSERT_GE(seen.size(), 2u);
    size_t raw = 0;
    while (raw < seen.size() && seen[raw].code != 515) ++raw;
    ASSERT_LT(raw + 1, seen.size()) << "515 first, then the gadget event";
    EXPECT_EQ(seen[raw + 1].code, EVENT_GADGET);
    EXPECT_EQ(seen[raw + 1].gadget, 21);
    EXPECT_EQ(seen[raw + 1].type, 2);
    EXPECT_EQ(gad_get_state(21), 1);
}

}  // namespace
