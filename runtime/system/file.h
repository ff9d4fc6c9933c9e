// Numbered files with a write buffer, numbered directory scans, and path strings.
// String results are written into the calling thread's string builder at `at`.
#pragma once

#include <cstdint>

#include "runtime/core/core.h"

void file_init();
void file_end();

// The file handle (for number -1 the new object's number); 0 on failure.
intptr_t file_create(ObjNumber number, const char* name);
int32_t file_is_open(ObjNumber number);
int32_t file_write_data(ObjNumber number, const void* data, int32_t length);
int32_t file_flush(ObjNumber number);
void file_close(ObjNumber number);

// Nonzero on success (a directory without matches included); for -1 the scan's number.
intptr_t file_dir_examine(ObjNumber number, const char* path, const char* pattern);
int32_t file_dir_next(ObjNumber number);
char* file_dir_entry_name(ObjNumber number, int32_t at);

char* file_part(const char* path, int32_t at);
char* file_path_part(const char* path, int32_t at);
int32_t file_name_is_valid(const char* name);
char* file_windows_directory(int32_t at);
