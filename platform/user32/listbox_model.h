// The list box's items, selection and scroll position, apart from its window: the operations
// keep the selection and the top row consistent as items come and go.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/user32/user32.h"

namespace user {

struct ListItem {
    std::string text;
    LPARAM data = 0;
    bool selected = false;  // multiple-selection lists only
};

struct ListModel {
    std::vector<ListItem> items;
    bool multiple = false;
    int cur = -1;  // the selected item of a single-selection list, -1 for none
    int caret = 0;
    int top = 0;

    int count() const { return static_cast<int>(items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }
    // Returns the index, or LB_ERR when index is past the end (-1 appends).
    int insert(int index, std::string_view text);
    int insert_sorted(std::string_view text);
    // Returns the number of items left, or LB_ERR.
    int erase(int index);
    void clear();
    bool is_selected(int i) const;
    // Index of the first item from start (exclusive, wrapping) whose text equals text, or
    // starts with it, case-insensitively; LB_ERR when none.
    int find(int start, std::string_view text, bool exact) const;
    // The top row that keeps index visible with `rows` rows shown.
    int top_showing(int index, int rows) const;
    int max_top(int rows) const;
};

}  // namespace user
