// Thread ids of this process: small nonzero numbers, never reused, assigned by CreateThread
// before the thread starts so both sides agree on it at once.
#pragma once

#include "platform/common/wintypes.h"

namespace k32 {

DWORD new_thread_id();
// Makes id the calling thread's GetCurrentThreadId.
void adopt_thread_id(DWORD id);

}  // namespace k32
