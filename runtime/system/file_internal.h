// Helpers of the file library shared between its sources (and its tests).
#pragma once

#include <string>

// The search string of a directory scan: the directory, a backslash unless the directory is
// empty or already ends with one, then the pattern ("*.*" when none). False when the
// directory or the pattern is longer than a path may be: the scan then fails rather than
// search a cut-off directory.
bool file_dir_search_string(const char* directory, const char* pattern, std::string* search);
