// Threads numbered by the runtime, numbered periodic multimedia timers, dynamic libraries as
// numbered objects, and the network shutdown.
#pragma once

#include <cstdint>

#include "platform/kernel32/kernel32.h"
#include "runtime/core/core.h"

// ---- timers: slots 0 .. 15; the procedure runs on the multimedia timer's thread ----
using TimerProc = void (*)(int32_t number);
constexpr int32_t kTimerSlots = 16;

void timer_init();
// The multimedia timer id; 0 when the number is outside 0 .. 15 or no timer could be made.
uint32_t timer_set(int32_t number, uint32_t period_ms, TimerProc procedure);
// 1 when a timer ran in that slot and is now stopped; 0 otherwise.
int32_t timer_kill(int32_t number);
void timer_end();

// ---- threads: numbers 1, 2, 3 ... never reused during a run ----
void thread_init();
void thread_init_objects();
// The new thread's number, 0 when it could not be created.
int32_t thread_create(LPTHREAD_START_ROUTINE procedure, void* parameter);
int32_t thread_is_running(int32_t number);
void thread_end();

// ---- dynamic libraries ----
void lib_init();
// The module handle (for number -1 the new object's number); 0 on failure or a null name.
intptr_t lib_open(ObjNumber number, const char* name);
FARPROC lib_function(ObjNumber number, const char* name);
void lib_close(ObjNumber number);
void lib_end();

// ---- network ----
void net_end();
