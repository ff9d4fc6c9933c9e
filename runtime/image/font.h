// Numbered fonts, each one GDI font made from a face name, a size in points and style bits.
#pragma once

#include <cstdint>

#include "platform/gdi32/gdi32.h"
#include "runtime/core/core.h"

constexpr int32_t kFontUnderline = 0x004;
constexpr int32_t kFontStrikeOut = 0x008;
constexpr int32_t kFontHighQuality = 0x010;
constexpr int32_t kFontBold = 0x100;
constexpr int32_t kFontItalic = 0x200;

void font_init();
void font_end();
// The HFONT (for -1: the object's id), 0 on failure.
intptr_t font_load(ObjNumber number, const char* face, int32_t size, int32_t style);
intptr_t font_load_plain(ObjNumber number, const char* face, int32_t size);
HFONT font_handle(ObjNumber number);
void font_free(ObjNumber number);
