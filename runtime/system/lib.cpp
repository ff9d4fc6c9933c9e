// Dynamic libraries as numbered objects.
#include "runtime/system/thread.h"

namespace {

// One loaded module per object number.
struct LibRecord {
    HMODULE module;
};

ObjectTable* lib_table = nullptr;

// As the table's release callback, this makes obj_release_all in lib_end free every module that is
// still loaded.
void release_lib(ObjNumber number) {
    lib_close(number);
}

LibRecord* find_lib(ObjNumber number) {
    if (!lib_table) return nullptr;
    return static_cast<LibRecord*>(obj_lookup_strict(lib_table, number));
}

}  // namespace

void lib_init() {
    lib_table = obj_table_new(sizeof(LibRecord), 16, release_lib);
}

// The claimed number is taken before loading, so a failed LoadLibraryA releases the same slot. For
// -1 the result is the new number, otherwise the module handle.
intptr_t lib_open(ObjNumber number, const char* name) {
    if (!lib_table || !name) return 0;
    auto* lib = static_cast<LibRecord*>(obj_claim(lib_table, number));
    if (!lib) return 0;  // not an object number, or no memory
    const ObjNumber claimed = obj_number_of(lib_table, number, lib);
    lib->module = LoadLibraryA(name);
    if (!lib->module) {
        obj_release(lib_table, claimed);
        return 0;
    }
    return number == -1 ? claimed : reinterpret_cast<intptr_t>(lib->module);
}

// Null for an unknown number or a missing name; otherwise whatever GetProcAddress finds in that
// module.
FARPROC lib_function(ObjNumber number, const char* name) {
    const LibRecord* lib = find_lib(number);
    if (!lib || !name) return nullptr;
    return GetProcAddress(lib->module, name);
}

// An unknown number is ignored; otherwise the module is freed before its slot is released.
void lib_close(ObjNumber number) {
    const LibRecord* lib = find_lib(number);
    if (!lib) return;
    FreeLibrary(lib->module);
    obj_release(lib_table, number);
}

void lib_end() {
    if (lib_table) obj_release_all(lib_table);
}
