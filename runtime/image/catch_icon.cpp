// Icon files: the directory is read with every entry checked against the data; the chosen
// image is handed to the system as an icon resource.
#include <cstring>
#include <vector>

#include "runtime/image/image_internal.h"

namespace {

constexpr intptr_t kDirectoryHeader = 6;
constexpr intptr_t kEntrySize = 16;
constexpr intptr_t kImageHeader = 40;

uint32_t u32_at(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Among the entries sized like the first one, the one with the largest bit count (the
// earlier on a tie); null when the directory does not fit the data.
const uint8_t* choose_entry(const uint8_t* data, intptr_t size) {
    if (size < kDirectoryHeader || u16_at(data) != 0 || u16_at(data + 2) != 1) return nullptr;
    intptr_t count = u16_at(data + 4);
    if (count == 0 || kDirectoryHeader + count * kEntrySize > size) return nullptr;
    const uint8_t* first = data + kDirectoryHeader;
    const uint8_t* best = first;
    for (intptr_t i = 1; i < count; ++i) {
        const uint8_t* e = first + i * kEntrySize;
        if (e[0] == first[0] && e[1] == first[1] && u16_at(e + 6) > u16_at(best + 6)) best = e;
    }
    return best;
}

HICON create_icon(std::vector<uint8_t>& image) {
    auto width = static_cast<int32_t>(u32_at(image.data() + 4));
    auto height = static_cast<int32_t>(u32_at(image.data() + 8));
    auto size = static_cast<DWORD>(image.size());
    HICON icon = CreateIconFromResourceEx(image.data(), size, TRUE, 0x30000, width, height / 2, 0);
    if (!icon && u16_at(image.data() + 14) != 16)
        icon = CreateIconFromResource(image.data(), size, TRUE, 0x30000);
    return icon;
}

}  // namespace

HANDLE catch_icon(const uint8_t* data, intptr_t size) {
    const uint8_t* entry = choose_entry(data, size);
    if (!entry) return nullptr;
    int64_t bytes = u32_at(entry + 8), offset = u32_at(entry + 12);
    if (bytes < kImageHeader || offset + bytes > size) return nullptr;
    std::vector<uint8_t> image(data + offset, data + offset + bytes);
    return create_icon(image);
}
