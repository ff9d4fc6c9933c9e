// A canvas over plain memory with guard bytes on both sides, for the rasteriser's tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/image/draw_pixel.h"

// Every byte of the buffer starts as this value, so a byte outside the pixels that differs after a
// test shows a write out of bounds.
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

struct TestCanvas {
    std::vector<uint8_t> memory;
    Canvas c;

    TestCanvas(int32_t width, int32_t height, int32_t bytes_per_pixel, uint8_t fill = 0) {
        int32_t stride = dib_stride(width, bytes_per_pixel * 8);
        // The layout is kGuardBytes of guard, then height rows of stride bytes, then kGuardBytes
        // more, and all of it starts as kGuard, row padding included.
        memory.assign(kGuardBytes * 2 + static_cast<size_t>(stride) * height, kGuard);
        canvas_init(&c, memory.data() + kGuardBytes, width, height, stride, bytes_per_pixel);
        // Only the width * bytes_per_pixel bytes of each row are filled, so the padding keeps the
        // guard value that guards_intact checks.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t b = 0; b < bytes_per_pixel; ++b) at(x, y)[b] = fill;
    }
    uint8_t* at(int32_t x, int32_t y) { return pixel_at(&c, x, y); }
    void set(int32_t x, int32_t y, std::array<uint8_t, 4> bytes) {
        for (int32_t b = 0; b < c.bytes_per_pixel; ++b) at(x, y)[b] = bytes[b];
    }
    std::array<uint8_t, 4> get(int32_t x, int32_t y) {
        // Bytes past bytes_per_pixel stay 0, so a 24-bit pixel reads with alpha 0, matching px's
        // default.
        std::array<uint8_t, 4> out{0, 0, 0, 0};
        for (int32_t b = 0; b < c.bytes_per_pixel; ++b) out[b] = at(x, y)[b];
        return out;
    }
    // Bytes outside the pixel rows (and the row padding) that still hold the guard value.
    bool guards_intact() {
        for (size_t i = 0; i < kGuardBytes; ++i)
            if (memory[i] != kGuard || memory[memory.size() - 1 - i] != kGuard) return false;
        int32_t used = c.width * c.bytes_per_pixel;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t i = used; i < c.stride; ++i)
                if (c.bits[static_cast<size_t>(y) * c.stride + i] != kGuard) return false;
        return true;
    }
    int32_t count_not(std::array<uint8_t, 4> bytes) {
        int32_t n = 0;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) n += get(x, y) != bytes;
        return n;
    }
};

// Arguments come in memory order, blue first, as the canvas stores them.
inline std::array<uint8_t, 4> px(int b, int g, int r, int a = 0) {
    return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
            static_cast<uint8_t>(a)};
}
