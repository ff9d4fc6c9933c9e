// Window classes: the program's own (per instance) and the platform's built-in controls.
#include <strings.h>

#include <cstring>

#include "platform/user32/internal.h"

namespace user {
namespace {

// Lookups search program classes first, so a program class hides a built-in class of the same
// name. Atoms for both lists come from one counter starting at 0xC000, and no atom is reused.
struct ClassRegistry {
    std::vector<std::shared_ptr<Class>> program;
    std::vector<std::shared_ptr<Class>> builtin;
    ATOM next_atom = 0xC000;
};

ClassRegistry& registry() {
    static ClassRegistry r;
    return r;
}

// Class names may be atoms (MAKEINTATOM) as well as strings.
bool name_matches(const Class& c, LPCSTR name) {
    // An atom is compared with the class atom. A string is compared case-insensitively, so
    // "Button" and "BUTTON" name the same class.
    if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return strcasecmp(c.name.c_str(), name) == 0;
}

std::shared_ptr<Class> find_in(const std::vector<std::shared_ptr<Class>>& list, LPCSTR name) {
    for (auto& c : list)
        if (name_matches(*c, name)) return c;
    return nullptr;
}

std::shared_ptr<Class> make_class(const WNDCLASSEXA& wc, bool builtin) {
    // The class keeps its name as its own std::string and copies every other field. Each call
    // takes the next atom, whichever list the class goes into.
    auto c = std::make_shared<Class>();
    c->name = wc.lpszClassName;
    c->wc = wc;
    c->wc.lpszClassName = nullptr;  // the caller's string may go away
    // The menu name is not kept either, so GetClassInfoExA returns it as null.
    c->wc.lpszMenuName = nullptr;
    // The class extra bytes start zeroed; valid_class has already limited their count to 0 through
    // 40.
    c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    c->atom = registry().next_atom++;
    c->builtin = builtin;
    return c;
}

bool valid_class(const WNDCLASSEXA* wc) {
    // A class is rejected for a wrong cbSize, a missing procedure, a null, atom or empty name, or
    // extra byte counts outside 0 to 40 for the class or 0 to 1024 per window.
    return wc && wc->cbSize == sizeof(WNDCLASSEXA) && wc->lpfnWndProc && wc->lpszClassName &&
           !IS_INTRESOURCE(wc->lpszClassName) && *wc->lpszClassName && wc->cbClsExtra >= 0 &&
           wc->cbWndExtra >= 0 && wc->cbClsExtra <= 40 && wc->cbWndExtra <= 1024;
}

void register_builtin_classes_once() {
    static std::once_flag once;
    // The built-in classes are registered on the first lookup. call_once also makes concurrent
    // first lookups wait until registration is done.
    std::call_once(once, [] { register_builtin_classes(); });
}

}  // namespace

std::shared_ptr<Class> find_class(LPCSTR name, HINSTANCE) {
    // The instance argument is not used, so a name finds the same class for any instance. A null
    // name finds nothing.
    if (!name) return nullptr;
    register_builtin_classes_once();
    Lock lock(user_lock());
    if (auto c = find_in(registry().program, name)) return c;
    return find_in(registry().builtin, name);
}

}  // namespace user

using namespace user;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!valid_class(wc)) return 0;
    Lock lock(user_lock());
    // Duplicates are checked only among program classes, so a program may register a name that a
    // built-in class uses, and its class then hides the built-in one.
    if (find_in(registry().program, wc->lpszClassName)) return 0;  // ERROR_CLASS_ALREADY_EXISTS
    registry().program.push_back(make_class(*wc, false));
    return registry().program.back()->atom;
}

ATOM RegisterBuiltinClassA(const WNDCLASSEXA* wc) {
    if (!valid_class(wc)) return 0;
    Lock lock(user_lock());
    // Registering a built-in name a second time returns the existing atom instead of failing.
    if (auto existing = find_in(registry().builtin, wc->lpszClassName)) return existing->atom;
    registry().builtin.push_back(make_class(*wc, true));
    return registry().builtin.back()->atom;
}

// Windows of the class keep it alive (they hold it), as Win32 refuses to unregister a class
// with windows; here the class only stops being found by name.
BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    if (!lpClassName) return FALSE;
    Lock lock(user_lock());
    // Only program classes can be removed; built-in classes stay registered.
    auto& list = registry().program;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!name_matches(**it, lpClassName)) continue;
        list.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, WNDCLASSEXA* lpwcx) {
    auto c = find_class(lpszClass, hInstance);
    if (!c || !lpwcx) return FALSE;
    Lock lock(user_lock());
    *lpwcx = c->wc;
    // The name pointer returned is the caller's own argument, which may be an atom rather than a
    // string.
    lpwcx->lpszClassName = lpszClass;
    return TRUE;
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    auto w = get_window(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0) return 0;
    // At most nMaxCount - 1 characters are copied, and the result is always terminated. For
    // example, the name "Button" with nMaxCount 4 gives "But" and returns 3.
    int n = std::min(static_cast<int>(w->cls->name.size()), nMaxCount - 1);
    std::memcpy(lpClassName, w->cls->name.data(), static_cast<size_t>(n));
    lpClassName[n] = '\0';
    return n;
}

namespace {

// Maps the negative GCLP_* indexes onto WNDCLASSEXA fields, each accessed as a ULONG_PTR. Any
// other index gives null, and the caller then returns 0.
ULONG_PTR* class_field(Class& c, int index) {
    switch (index) {
        case GCLP_HBRBACKGROUND:
            return reinterpret_cast<ULONG_PTR*>(&c.wc.hbrBackground);
        case GCLP_HCURSOR:
            return reinterpret_cast<ULONG_PTR*>(&c.wc.hCursor);
        case GCLP_HICON:
            return reinterpret_cast<ULONG_PTR*>(&c.wc.hIcon);
        case GCLP_HICONSM:
            return reinterpret_cast<ULONG_PTR*>(&c.wc.hIconSm);
        case GCLP_HMODULE:
            return reinterpret_cast<ULONG_PTR*>(&c.wc.hInstance);
        case GCLP_WNDPROC:
            return reinterpret_cast<ULONG_PTR*>(&c.wc.lpfnWndProc);
        default:
            return nullptr;
    }
}

// Reads (and with set, replaces) a class long; size is 4 or 8 for offsets into the extra bytes.
ULONG_PTR access_class_long(HWND hwnd, int index, const LONG_PTR* set, size_t size) {
    auto w = get_window(hwnd);
    if (!w) return 0;
    Lock lock(user_lock());
    Class& c = *w->cls;
    if (index >= 0) {
        // A non-negative index is a byte offset into the class extra bytes. With 8 extra bytes,
        // index 4 with size 4 is allowed, but index 4 with size 8 returns 0 because 4 + 8 > 8. old
        // starts at zero, so a 4-byte read fills only part of it.
        if (static_cast<size_t>(index) + size > c.extra.size()) return 0;
        ULONG_PTR old = 0;
        std::memcpy(&old, &c.extra[static_cast<size_t>(index)], size);
        if (set) std::memcpy(&c.extra[static_cast<size_t>(index)], set, size);
        return old;
    }
    // These three values can be read, but only the style can be written. The extra byte counts
    // stay fixed because the extra bytes were sized at registration.
    if (index == GCL_STYLE || index == GCL_CBWNDEXTRA || index == GCL_CBCLSEXTRA) {
        UINT* field = index == GCL_STYLE
                          ? &c.wc.style
                          : reinterpret_cast<UINT*>(index == GCL_CBWNDEXTRA ? &c.wc.cbWndExtra
                                                                            : &c.wc.cbClsExtra);
        ULONG_PTR old = *field;
        if (set && index == GCL_STYLE) *field = static_cast<UINT>(*set);
        return old;
    }
    ULONG_PTR* field = class_field(c, index);
    if (!field) return 0;
    ULONG_PTR old = *field;
    // The module handle can be read but not replaced. Every other field takes the new value, and
    // the previous value is returned.
    if (set && index != GCLP_HMODULE) *field = static_cast<ULONG_PTR>(*set);
    return old;
}

}  // namespace

ULONG_PTR GetClassLongPtrA(HWND hWnd, int nIndex) {
    // The Ptr variants access 8 bytes at an extra-byte offset, and the Long variants access 4.
    // Negative indexes behave the same for both.
    return access_class_long(hWnd, nIndex, nullptr, 8);
}
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return access_class_long(hWnd, nIndex, &dwNewLong, 8);
}
ULONG_PTR GetClassLongA(HWND hWnd, int nIndex) {
    return access_class_long(hWnd, nIndex, nullptr, 4);
}
ULONG_PTR SetClassLongA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    return access_class_long(hWnd, nIndex, &dwNewLong, 4);
}
