// The system services of the runtime: preference files, files and paths, dates, threads,
// timers and libraries.
#pragma once

#include "runtime/system/date.h"
#include "runtime/system/file.h"
#include "runtime/system/pref.h"
#include "runtime/system/thread.h"
