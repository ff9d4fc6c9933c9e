/*
 * Holds the list's items (text, data and a selected flag) together with the indices cur, caret and
 * top, and keeps those indices in step when items are inserted, erased or cleared. Text
 * comparisons ignore case by lowering each byte with cp1251::to_lower, both for sorted insertion
 * and for searches. find walks the list once, wrapping around, starting after a given item.
 * max_top and top_showing give the scroll limits that the control clamps against.
 */
#include "platform/user32/listbox_model.h"

#include <algorithm>

#include "platform/common/cp1251.h"

namespace user {
namespace {

// Byte-wise equality after lowering; strings of different lengths never match.
bool equal_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (cp1251::to_lower(static_cast<uint8_t>(a[i])) !=
            cp1251::to_lower(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

// Orders by the first differing lowered byte; when one string is a prefix of the other, the
// shorter one sorts first.
bool less_ci(const std::string& a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = cp1251::to_lower(static_cast<uint8_t>(a[i]));
        auto y = cp1251::to_lower(static_cast<uint8_t>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

// -1 appends. cur shifts with an insertion at or before it, e.g. cur 3 and an insert at 3 makes
// cur 4; caret and top are left as they are.
int ListModel::insert(int index, std::string_view text) {
    if (index == -1) index = count();
    if (index < 0 || index > count()) return LB_ERR;
    items.insert(items.begin() + index, ListItem{std::string(text), 0, false});
    if (cur >= index) ++cur;
    return index;
}

int ListModel::insert_sorted(std::string_view text) {
    // upper_bound puts the new item after every item that compares equal, e.g. "b" inserted into
    // a, B, c lands at index 2.
    auto at = std::upper_bound(items.begin(), items.end(), text,
                               [](std::string_view t, const ListItem& item) {
                                   return less_ci(std::string(t), item.text);
                               });
    return insert(static_cast<int>(at - items.begin()), text);
}

int ListModel::erase(int index) {
    if (!valid(index)) return LB_ERR;
    items.erase(items.begin() + index);
    // Erasing the current item leaves nothing current; items after it move down one place.
    if (cur == index) cur = -1;
    if (cur > index) --cur;
    if (caret >= count()) caret = std::max(0, count() - 1);
    top = std::clamp(top, 0, std::max(0, count() - 1));
    return count();
}

void ListModel::clear() {
    items.clear();
    cur = -1;
    caret = 0;
    top = 0;
}

bool ListModel::is_selected(int i) const {
    if (!valid(i)) return false;
    return multiple ? items[static_cast<size_t>(i)].selected : i == cur;
}

int ListModel::find(int start, std::string_view text, bool exact) const {
    int n = count();
    if (n == 0) return LB_ERR;
    // A start outside -1..n-1 becomes -1, so the search begins at item 0. E.g. n 5, start 3 checks
    // items 4, 0, 1, 2, 3 in that order.
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        std::string_view t = items[static_cast<size_t>(i)].text;
        if (exact ? equal_ci(t, text)
                  : (t.size() >= text.size() && equal_ci(t.substr(0, text.size()), text)))
            return i;
    }
    return LB_ERR;
}

int ListModel::max_top(int rows) const {
    return std::max(0, count() - std::max(1, rows));
}

// Moves top as little as possible: e.g. top 0, 6 rows, index 8 gives 3, so item 8 becomes the last
// visible row.
int ListModel::top_showing(int index, int rows) const {
    rows = std::max(1, rows);
    int t = top;
    if (index < t) t = index;
    if (index >= t + rows) t = index - rows + 1;
    return std::clamp(t, 0, max_top(rows));
}

}  // namespace user
