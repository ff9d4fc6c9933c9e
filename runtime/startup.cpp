// The fixed orders of the runtime's start-up and end. Libraries that are not part of the
// build yet have their place marked; each joins the order at that place.
#include "runtime/core/core.h"
#include "runtime/gadget/gadget.h"
#include "runtime/image/background.h"
#include "runtime/image/decoder.h"
#include "runtime/image/draw.h"
#include "runtime/image/font.h"
#include "runtime/image/image.h"
#include "runtime/runtime.h"
#include "runtime/string/mem.h"
#include "runtime/string/str.h"
#include "runtime/system/requester.h"
#include "runtime/system/system.h"
#include "runtime/window/window.h"

void runtime_start() {
    core_init();  // the global block zeroed, `instance`, `program_heap`
    str_init();
    img_init_decoders();
    draw_init_alpha_blend();
    img_init();
    draw_init();
    file_init();
    font_init();
    wnd_init();
    gad_init();
    mem_init();
    pref_init();
    req_init();
    thread_init();
    thread_init_objects();
    lib_init();
    str_init();  // the start-up of the file library's Windows-directory part: a fresh builder
    timer_init();
    gad_init_colors_ex();
}

void runtime_end() {
    gad_end_colors_ex();
    timer_end();
    wnd_background_end();
    lib_end();
    net_end();
    thread_end();
    pref_end();
    mem_end();
    gad_end();
    wnd_end();
    font_end();
    file_end();
    img_end();
    draw_end_alpha_blend();
    core_end();  // `program_heap` destroyed, and every record in it
}
