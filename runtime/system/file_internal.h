// Helpers of the file library shared between its sources (and its tests).
#pragma once

#include <string>

// The search string of a directory scan: the directory, a backslash unless the directory is
// empty or already ends with one, then the pattern ("*.*" when none). False when the
// directory or the pattern is longer than a path may be: the scan then fails rather than
// search a cut-off directory.
bool file_dir_search_string(const char* directory, const char* pattern, std::string* search);

// Forgets the directory table (made again on first use): at start-up, the table of an earlier
// run died with the program heap.
void file_dir_reset();
