// The platform's built-in window classes. Each control lives in its own file and offers one
// function that fills a WNDCLASSEXA and calls RegisterBuiltinClassA; add that function to the
// list below. find_class runs this once, before the first class look-up.
#include "platform/user32/internal.h"

namespace user {

void register_static_class();      // static_control.cpp
void register_button_class();      // button_control.cpp
void register_listbox_class();     // listbox_control.cpp
void register_messagebox_class();  // messagebox.cpp

void register_builtin_classes() {
    register_static_class();
    register_button_class();
    register_listbox_class();
    register_messagebox_class();
}

}  // namespace user
