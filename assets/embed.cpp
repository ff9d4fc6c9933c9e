#include "assets/assets.h"

// Each file is pulled in whole by the assembler, between two symbols that mark its bounds.
// RT_ASSETS_DIR is the absolute path of this folder, given by the build.
#define RT_SYMBOL(name, part) "rt_asset_" #name "_" #part

// clang-format off
#define RT_EMBED(name, file)                                       \
    asm(".section .rodata\n"                                       \
        ".balign 16\n"                                             \
        ".globl " RT_SYMBOL(name, begin) "\n"                      \
        RT_SYMBOL(name, begin) ":\n"                               \
        ".incbin \"" RT_ASSETS_DIR "/" file "\"\n"                 \
        ".globl " RT_SYMBOL(name, end) "\n"                        \
        RT_SYMBOL(name, end) ":\n"                                 \
        ".previous\n");                                            \
    extern "C" const unsigned char rt_asset_##name##_begin[];      \
    extern "C" const unsigned char rt_asset_##name##_end[];        \
    EmbeddedData asset_##name() {                                  \
        return {rt_asset_##name##_begin, rt_asset_##name##_end};   \
    }
// clang-format on

RT_EMBED(main_skin, "skins/main_skin.png")
RT_EMBED(recording_skin, "skins/recording_skin.png")
RT_EMBED(hover_frame, "skins/hover_frame.png")
RT_EMBED(bar_gradient, "skins/bar_gradient.png")
RT_EMBED(playlist_skin, "skins/playlist_skin.png")
RT_EMBED(glyphwire_font, "font/Glyphwire.ttf")
