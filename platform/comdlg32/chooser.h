// What the file choosers share: the request as UTF-8, and the answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/comdlg32/comdlg32.h"

namespace comdlg {

struct Filter {
    std::string description;
    std::vector<std::string> patterns;  // UTF-8 shell patterns; "*.*" is written "*"
};

struct Request {
    HWND owner = nullptr;
    std::string title;         // UTF-8
    std::string initial_dir;   // UTF-8, absolute
    std::string initial_name;  // UTF-8
    std::vector<Filter> filters;
    size_t filter = 0;  // index into filters
};

// Each returns the chosen UTF-8 path, or nothing when the user cancelled.
std::optional<std::string> run_builtin_chooser(const Request& r);
// Nothing at all (not even a cancel) when no desktop chooser could be run: `ran` says which.
std::optional<std::string> run_desktop_chooser(const Request& r, bool* ran);

std::vector<Filter> parse_filters(LPCSTR filter);
bool matches(const Filter& f, const std::string& utf8_name);

// Disables the calling thread's other visible, enabled top-level windows while a chooser is up.
class ModalScope {
  public:
    explicit ModalScope(HWND except);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    void except(HWND hwnd) { except_ = hwnd; }

  private:
    HWND except_;
    std::vector<HWND> disabled_;
};

}  // namespace comdlg
