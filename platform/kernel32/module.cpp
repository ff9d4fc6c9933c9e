// Modules: the program itself, built-in modules that platform pieces register by name, and real
// shared objects loaded with dlopen. A module loaded twice is the same handle with a reference
// count; FreeLibrary unloads it when the count reaches zero.
#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/common/cp1251.h"
#include "platform/common/handle_table.h"
#include "platform/common/native_path.h"
#include "platform/kernel32/kernel32.h"

namespace {

// One loaded module. A module with dl is searched with dlsym (the program and shared objects); one
// without dl is a built-in found through key in the registered exports.
struct Module {
    std::string key;         // the built-in name, or empty for a shared object
    void* dl = nullptr;      // the dlopen handle of a shared object or of the program
    int references = 1;      // guarded by Registry::mu
    bool permanent = false;  // the program itself is never unloaded
};

// All module state, touched only with mu held. builtins holds what RegisterBuiltinModule offered,
// while loaded_builtins and loaded_objects map a loaded module back to its handle so that a second
// load reuses it.
struct Registry {
    std::mutex mu;
    std::map<std::string, std::map<std::string, FARPROC>> builtins;  // key -> exports
    std::map<std::string, uint32_t> loaded_builtins;                 // key -> handle
    std::map<void*, uint32_t> loaded_objects;                        // dlopen handle -> handle
    rt::HandleTable<Module> table{rt::kModule};
    uint32_t program = 0;
};

// It is never deleted, so it outlives the destruction of static objects.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

// "COMCTL32.DLL", "comctl32" and "C:\\x\\comctl32.dll" all name the built-in "comctl32".
std::string builtin_key(std::string_view name) {
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string key;
    // Case is folded by the Windows-1251 rules, so names that differ only in case give one key.
    for (char c : name) key += static_cast<char>(cp1251::to_lower(static_cast<unsigned char>(c)));
    // The size check keeps a name that is exactly ".dll" as it is, rather than emptying it.
    if (key.size() > 4 && key.ends_with(".dll")) key.resize(key.size() - 4);
    return key;
}

// Every failure to register sets the last error here; 0 means failure.
uint32_t add_module(Registry& r, std::shared_ptr<Module> m) {
    uint32_t h = r.table.add(std::move(m));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// Caller holds mu. A built-in that is already loaded gets one more reference on its existing
// handle. Otherwise a module with no dl is made, so GetProcAddress will look it up in builtins.
uint32_t load_builtin(Registry& r, const std::string& key) {
    auto loaded = r.loaded_builtins.find(key);
    if (loaded != r.loaded_builtins.end()) {
        ++r.table.get(loaded->second)->references;
        return loaded->second;
    }
    auto m = std::make_shared<Module>();
    m->key = key;
    uint32_t h = add_module(r, m);
    // Only a successful add is remembered, so a failed load leaves no stale key.
    if (h) r.loaded_builtins[key] = h;
    return h;
}

uint32_t load_shared_object(Registry& r, LPCSTR name) {
    // RTLD_NOW resolves every symbol now, so a missing one fails the load here rather than at its
    // first call.
    void* dl = dlopen(rt::native_path(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // Keyed by the dlopen handle, so two paths that reach the same object give one module.
    auto loaded = r.loaded_objects.find(dl);
    if (loaded != r.loaded_objects.end()) {
        dlclose(dl);  // dlopen counted it again; our own count stands for it
        ++r.table.get(loaded->second)->references;
        return loaded->second;
    }
    auto m = std::make_shared<Module>();
    m->dl = dl;
    uint32_t h = add_module(r, m);
    if (h)
        r.loaded_objects[dl] = h;
    else
        dlclose(dl);
    return h;
}

// Created on first request. dlopen(nullptr) makes GetProcAddress on it search the program's
// symbols, and permanent stops FreeLibrary from closing it. If add fails, program stays 0 and the
// next call tries again.
uint32_t program_module(Registry& r) {
    if (!r.program) {
        auto m = std::make_shared<Module>();
        m->dl = dlopen(nullptr, RTLD_NOW);
        m->permanent = true;
        r.program = add_module(r, m);
    }
    return r.program;
}

FARPROC builtin_export(Registry& r, const std::string& key, LPCSTR name) {
    auto module = r.builtins.find(key);
    if (module == r.builtins.end()) return nullptr;
    auto entry = module->second.find(name);
    return entry == module->second.end() ? nullptr : entry->second;
}

}  // namespace

// The list ends at the first entry with a null name. Registering again under the same key adds to
// that key's exports or overwrites them. Loaded built-ins see the change, because each lookup
// reads builtins.
void RegisterBuiltinModule(LPCSTR module_name, const BuiltinExport* entries) {
    if (!module_name || !entries) return;
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    auto& exports = r.builtins[builtin_key(module_name)];
    for (const BuiltinExport* e = entries; e->name; ++e) exports[e->name] = e->proc;
}

// Finds only modules that are already loaded and adds no reference. A null name gives the program,
// a built-in is found by key, and a shared object is found by asking dlopen with RTLD_NOLOAD
// whether it is mapped.
HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    if (!lpModuleName) return rt::to_handle<HMODULE>(program_module(r));
    auto loaded = r.loaded_builtins.find(builtin_key(lpModuleName));
    if (loaded != r.loaded_builtins.end()) return rt::to_handle<HMODULE>(loaded->second);
    void* dl = dlopen(rt::native_path(lpModuleName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (dl) {
        auto object = r.loaded_objects.find(dl);
        // A successful RTLD_NOLOAD open still counts a reference, so it is closed at once. The
        // registry's own open keeps the object loaded.
        dlclose(dl);
        if (object != r.loaded_objects.end()) return rt::to_handle<HMODULE>(object->second);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// A name is a built-in only when its key was registered. Any other name goes to dlopen as a path.
HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    std::string key = builtin_key(lpLibFileName);
    uint32_t h =
        r.builtins.count(key) ? load_builtin(r, key) : load_shared_object(r, lpLibFileName);
    return rt::to_handle<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    auto m = r.table.get(rt::from_handle(hModule));
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Lookups by ordinal (a "name" below 0x10000) are not offered.
    if (!lpProcName || (reinterpret_cast<uintptr_t>(lpProcName) >> 16) == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc = m->dl ? reinterpret_cast<FARPROC>(dlsym(m->dl, lpProcName))
                         : builtin_export(r, m->key, lpProcName);
    if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    Registry& r = registry();
    std::lock_guard lock(r.mu);
    uint64_t h = rt::from_handle(hLibModule);
    auto m = r.table.get(h);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A permanent module is never counted down. For a library loaded twice, the first FreeLibrary
    // takes references from 2 to 1 and returns TRUE, and the second takes it to 0 and unloads it.
    if (m->permanent || --m->references > 0) return TRUE;
    // Erasing the map entries below means a later LoadLibrary of the same name builds a fresh
    // module under a new handle.
    r.table.remove(h);
    if (m->dl) {
        r.loaded_objects.erase(m->dl);
        dlclose(m->dl);
    } else {
        r.loaded_builtins.erase(m->key);
    }
    return TRUE;
}
