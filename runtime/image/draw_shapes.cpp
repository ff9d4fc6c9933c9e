// Ellipses, rounded boxes and flood fill. Shapes are described row by row as one span each;
// only rows that fall on the output are computed, so huge radii cost nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/image/draw_pixel.h"

namespace {

struct RowSpan {
    int64_t left, right;  // inclusive; left > right: empty
};

void write_span(Canvas* c, int64_t left, int64_t right, int64_t y) {
    if (right < left || y < 0 || y >= c->height) return;
    left = std::max<int64_t>(left, 0);
    right = std::min<int64_t>(right, c->width - 1);
    if (right >= left)
        canvas_span_h(c, static_cast<int32_t>(left), static_cast<int32_t>(y),
                      static_cast<int32_t>(right - left + 1));
}

// Writes the pixels of `span` that are not inside the shape: the ends of the row and what
// the neighbouring rows do not cover, so every outline pixel is written exactly once.
void write_outline_row(Canvas* c, RowSpan span, RowSpan above, RowSpan below, int64_t y) {
    int64_t in_left = std::max({span.left + 1, above.left, below.left});
    int64_t in_right = std::min({span.right - 1, above.right, below.right});
    if (in_right < in_left) {
        write_span(c, span.left, span.right, y);
        return;
    }
    write_span(c, span.left, in_left - 1, y);
    write_span(c, in_right + 1, span.right, y);
}

// Rows top .. top + rows - 1, span of row i from span_of(i) (i counted from top).
template <typename SpanOf>
void fill_rows(Canvas* c, int64_t top, int64_t rows, SpanOf span_of) {
    constexpr RowSpan kEmpty{1, 0};
    int64_t first = std::max<int64_t>(0, -top), last = std::min<int64_t>(rows, c->height - top);
    bool outlined = c->mode & kModeOutlined;
    for (int64_t i = first; i < last; ++i) {
        RowSpan span = span_of(i);
        if (!outlined) {
            write_span(c, span.left, span.right, top + i);
            continue;
        }
        RowSpan above = i > 0 ? span_of(i - 1) : kEmpty;
        RowSpan below = i + 1 < rows ? span_of(i + 1) : kEmpty;
        write_outline_row(c, span, above, below, top + i);
    }
}

// Half the width of an ellipse of radii rx, ry at distance d from its centre row.
int64_t ellipse_half(int64_t rx, int64_t ry, int64_t d) {
    if (ry == 0) return rx;
    double t = static_cast<double>(d) / static_cast<double>(ry);
    return static_cast<int64_t>(std::floor(static_cast<double>(rx) * std::sqrt(1.0 - t * t)));
}

}  // namespace

void canvas_ellipse(Canvas* c, int32_t cx, int32_t cy, int32_t rx0, int32_t ry0) {
    int64_t rx = std::abs(static_cast<int64_t>(rx0)), ry = std::abs(static_cast<int64_t>(ry0));
    fill_rows(c, static_cast<int64_t>(cy) - ry, 2 * ry + 1, [&](int64_t i) {
        int64_t half = ellipse_half(rx, ry, std::abs(i - ry));
        return RowSpan{cx - half, cx + half};
    });
}

void canvas_round_box(Canvas* c, int32_t x0, int32_t y0, int32_t w0, int32_t h0, int32_t rx0,
                      int32_t ry0) {
    int64_t x = x0, y = y0, w = w0, h = h0;
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    if (w == 0 || h == 0) return;
    int64_t rx = std::min<int64_t>(std::abs(static_cast<int64_t>(rx0)), w / 2);
    int64_t ry = std::min<int64_t>(std::abs(static_cast<int64_t>(ry0)), h / 2);
    fill_rows(c, y, h, [&](int64_t i) {
        int64_t d = i < ry ? ry - i : (i > h - 1 - ry ? i - (h - 1 - ry) : 0);
        int64_t inset = d > 0 ? rx - ellipse_half(rx, ry, d) : 0;
        return RowSpan{x + inset, x + w - 1 - inset};
    });
}

// Scan-line fill over a visited map, so a mode that leaves pixels unchanged (or changes them
// to the seed colour) still ends.
void canvas_flood_fill(Canvas* c, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= c->width || y >= c->height) return;
    auto colour_at = [&](int32_t px, int32_t py) {
        const uint8_t* p = pixel_at(c, px, py);
        return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16;
    };
    const uint32_t seed = colour_at(x, y);
    const auto w = static_cast<size_t>(c->width);
    std::vector<bool> seen(w * static_cast<size_t>(c->height));
    auto fillable = [&](int32_t px, int32_t py) {
        return !seen[static_cast<size_t>(py) * w + px] && colour_at(px, py) == seed;
    };
    std::vector<std::pair<int32_t, int32_t>> todo{{x, y}};
    std::vector<std::pair<int32_t, int32_t>> spans;  // found first, written afterwards
    while (!todo.empty()) {
        auto [sx, sy] = todo.back();
        todo.pop_back();
        if (!fillable(sx, sy)) continue;
        int32_t left = sx, right = sx;
        while (left > 0 && fillable(left - 1, sy)) --left;
        while (right + 1 < c->width && fillable(right + 1, sy)) ++right;
        for (int32_t px = left; px <= right; ++px) {
            seen[static_cast<size_t>(sy) * w + px] = true;
            if (sy > 0 && fillable(px, sy - 1)) todo.push_back({px, sy - 1});
            if (sy + 1 < c->height && fillable(px, sy + 1)) todo.push_back({px, sy + 1});
        }
        spans.push_back({left, sy});
        spans.push_back({right, sy});
    }
    for (size_t i = 0; i < spans.size(); i += 2)
        canvas_span_h(c, spans[i].first, spans[i].second, spans[i + 1].first - spans[i].first + 1);
}
