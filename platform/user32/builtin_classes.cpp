// The platform's built-in window classes. Each control lives in its own file and offers one
// function that fills a WNDCLASSEXA and calls RegisterBuiltinClassA; add that function to the
// list below. find_class runs this once, before the first class look-up.
#include "platform/user32/internal.h"

namespace user {

void register_builtin_classes() {
    // The STATIC, BUTTON and LISTBOX controls and the message box's window go here.
}

}  // namespace user
