// Clipping of a copy between a source and the output.
#include <algorithm>

#include "runtime/image/compose.h"

namespace {

// Cuts one axis: the copy [src, src + length) -> [dst, dst + length) to both [0, limit)s.
bool clip_axis(int32_t* src, int32_t* dst, int32_t* length, int32_t src_limit, int32_t dst_limit) {
    int64_t s = *src, d = *dst, n = *length;
    int64_t cut = std::max<int64_t>({0, -s, -d});
    s += cut, d += cut, n -= cut;
    n = std::min<int64_t>({n, src_limit - s, dst_limit - d});
    if (n <= 0) return false;
    *src = static_cast<int32_t>(s);
    *dst = static_cast<int32_t>(d);
    *length = static_cast<int32_t>(n);
    return true;
}

}  // namespace

bool clip_copy_cut(const Canvas* c, const PixelView& source, CopyRect* r) {
    if (r->w <= 0 || r->h <= 0) return false;
    return clip_axis(&r->src_x, &r->dst_x, &r->w, source.width, c->width) &&
           clip_axis(&r->src_y, &r->dst_y, &r->h, source.height, c->height);
}
