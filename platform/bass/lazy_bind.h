// Binding the calls of a library opened at run time (libavformat, libavcodec, libfluidsynth).
#pragma once

#include <dlfcn.h>

namespace bass {

// Looks `name` up in `lib` and stores it in fn; false when the library lacks it.
template <typename Fn>
bool bind_call(void* lib, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

}  // namespace bass
