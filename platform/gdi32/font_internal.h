// Shared between the font engine's files; callers hold engine_mutex().
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/gdi32/font_engine.h"

namespace rt::gdi {

FT_Library ft_library();
bool resolve_face(const LOGFONTA& lf, FaceMatch* out);
// Drops the LOGFONT-to-instance cache (fonts realised later resolve again).
void forget_instances();

}  // namespace rt::gdi
