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

// Opens the library `soname` and fills api through bind_all(lib, api); when the library is
// missing or lacks a call, api is left empty, the library closed, and the result is false.
template <typename Api, typename BindAll>
bool load_library(const char* soname, Api& api, BindAll bind_all) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    if (bind_all(lib, api)) return true;
    api = {};
    dlclose(lib);
    return false;
}

}  // namespace bass
