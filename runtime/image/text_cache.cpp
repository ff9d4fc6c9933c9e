// The thread's measured and rendered texts, and the buffer texts are rendered into for them.
#include "runtime/image/text_cache.h"

#include <algorithm>
#include <cstring>

#include "runtime/image/image_internal.h"

namespace {

// Texts larger than this are rendered for each drawing, in the drawing's own buffer: what is
// kept stays small (a ticker line is some 8,000 pixels).
constexpr int32_t kMaxRenderWidth = 4096;
constexpr int32_t kMaxRenderHeight = 512;
constexpr int64_t kMaxRenderPixels = 65536;
constexpr size_t kEntries = 8;

bool same_font(const FontId& a, const FontId& b) {
    return a.handle == b.handle && std::memcmp(&a.log, &b.log, sizeof a.log) == 0;
}

class TextEntries {
  public:
    TextEntry* find(const FontId& font, const char* text, int32_t length) {
        for (TextEntry& e : entries_)
            if (e.font.handle == font.handle && e.text.size() == static_cast<size_t>(length) &&
                std::memcmp(e.text.data(), text, e.text.size()) == 0 && same_font(e.font, font)) {
                e.last_use = ++uses_;
                return &e;
            }
        return nullptr;
    }
    // The least recently used entry, emptied and given to this text.
    TextEntry* take(const FontId& font, const char* text, int32_t length) {
        TextEntry* e = std::min_element(
            std::begin(entries_), std::end(entries_),
            [](const TextEntry& a, const TextEntry& b) { return a.last_use < b.last_use; });
        e->font = font;
        e->text.assign(text, static_cast<size_t>(length));
        e->rendered = e->coloured = false;
        e->width = e->height = 0;
        e->last_use = ++uses_;
        return e;
    }

  private:
    TextEntry entries_[kEntries];
    uint64_t uses_ = 0;
};

thread_local TextEntries text_entries;

// A top-down 24-bit buffer that grows to the largest text rendered on the thread.
class RenderBuffer {
  public:
    ~RenderBuffer() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    // The buffer at least width x height, or null.
    HBITMAP fit(int32_t width, int32_t height) {
        if (bitmap_ &&
            (width > width_ || height > height_ || GetObjectType(bitmap_) != OBJ_BITMAP)) {
            DeleteObject(bitmap_);
            bitmap_ = nullptr;
        }
        if (!bitmap_) {
            // Grown in both directions while that stays small, else made to measure.
            int32_t w = std::max(width, width_), h = std::max(height, height_);
            if (int64_t{w} * h <= kMaxRenderPixels) width = w, height = h;
            bitmap_ = dib_create_top_down(width, height, 24, &bits_);
            if (!bitmap_) return nullptr;
            width_ = width, height_ = height;
        }
        return bitmap_;
    }
    uint8_t* row(int32_t y) const { return bits_ + static_cast<intptr_t>(y) * stride(); }
    int32_t stride() const { return dib_stride(width_, 24); }

  private:
    HBITMAP bitmap_ = nullptr;
    uint8_t* bits_ = nullptr;
    int32_t width_ = 0, height_ = 0;
};

thread_local RenderBuffer render_buffer;

}  // namespace

TextEntry* text_entry(HDC dc, const FontId& font, const char* text, int32_t length) {
    if (TextEntry* e = text_entries.find(font, text, length)) return e;
    SIZE extent{0, 0};
    if (!GetTextExtentPoint32A(dc, text, length, &extent)) return nullptr;
    TextEntry* e = text_entries.take(font, text, length);
    e->extent = extent;
    return e;
}

bool text_render(HDC dc, TextEntry* e, int32_t overhang) {
    int32_t width = e->extent.cx + overhang, height = e->extent.cy;
    if (width <= 0 || height <= 0 || width > kMaxRenderWidth || height > kMaxRenderHeight ||
        int64_t{width} * height > kMaxRenderPixels)
        return false;
    HBITMAP buffer = render_buffer.fit(width, height);
    HGDIOBJ own = buffer ? SelectObject(dc, buffer) : nullptr;
    if (!own) return false;
    // Only the text's rectangle is read; it starts black, as a cleared buffer does.
    for (int32_t y = 0; y < height; ++y)
        std::memset(render_buffer.row(y), 0, static_cast<size_t>(width) * 3);
    bool drawn = TextOutA(dc, 0, 0, e->text.data(), static_cast<int>(e->text.size()));
    SelectObject(dc, own);
    if (!drawn) return false;
    e->coverage.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = render_buffer.row(y);
        uint16_t* out = &e->coverage[static_cast<size_t>(y) * width];
        for (int32_t x = 0; x < width; ++x, p += 3)
            out[x] = static_cast<uint16_t>(p[0] + p[1] + p[2]);
    }
    e->width = width, e->height = height;
    e->rendered = true;
    e->coloured = false;
    return true;
}
