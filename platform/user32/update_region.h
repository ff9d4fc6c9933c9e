// An update region kept as a short list of rectangles (client coordinates).
#pragma once

#include <vector>

#include "platform/common/wintypes.h"

namespace user {

void region_add(std::vector<RECT>& region, const RECT& r);
void region_subtract(std::vector<RECT>& region, const RECT& r);
RECT region_bounds(const std::vector<RECT>& region);

}  // namespace user
