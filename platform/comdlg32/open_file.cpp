// GetOpenFileNameA: turns the structure into a request, runs a chooser and writes the answer
// back in Windows-1251.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/comdlg32/chooser.h"
#include "platform/common/cp1251.h"
#include "platform/common/native_path.h"

namespace comdlg {
namespace {

// Per thread, so CommDlgExtendedError reports the calling thread's last call; GetOpenFileNameA
// clears it first.
thread_local DWORD t_error = 0;

std::string current_dir() {
    std::error_code ec;
    std::string d = std::filesystem::current_path(ec).string();
    return d.empty() ? "/" : d;
}

// A missing initial directory, or one that is not a folder, falls back to the current directory.
// The file name is read no further than nMaxFile bytes, in case it lacks a terminator.
Request make_request(const OPENFILENAMEA& ofn) {
    Request r;
    r.owner = ofn.hwndOwner && IsWindow(ofn.hwndOwner) ? ofn.hwndOwner : nullptr;
    r.title = cp1251::to_utf8(ofn.lpstrTitle && *ofn.lpstrTitle ? ofn.lpstrTitle : "");
    std::string dir = ofn.lpstrInitialDir ? rt::native_path(ofn.lpstrInitialDir) : "";
    std::error_code ec;
    r.initial_dir = !dir.empty() && std::filesystem::is_directory(dir, ec) ? dir : current_dir();
    if (ofn.lpstrFile && ofn.nMaxFile) {
        std::string name(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
        r.initial_name = rt::native_path(name);
    }
    r.filters = parse_filters(ofn.lpstrFilter);
    DWORD index = ofn.nFilterIndex ? ofn.nFilterIndex : 1;
    // Index 0 counts as 1 and the result is clamped to the last filter, so with 2 filters
    // nFilterIndex 5 picks the second; parse_filters always returns at least one, so size() - 1
    // does not wrap.
    r.filter = std::min<size_t>(index - 1, r.filters.size() - 1);
    return r;
}

bool forced_builtin() {
    const char* v = std::getenv("RADIOTOLK_FILE_CHOOSER");
    return v && std::strcmp(v, "builtin") == 0;
}

// Once the desktop chooser has run, its answer is final, a cancel included; the built-in one runs
// only when forced or when the desktop one could not start.
std::optional<std::string> choose(const Request& r) {
    if (!forced_builtin()) {
        bool ran = false;
        auto answer = run_desktop_chooser(r, &ran);
        if (ran) return answer;
    }
    return run_builtin_chooser(r);
}

// A path too long for nMaxFile leaves lpstrFile untouched. The offsets count bytes of the
// code-page path: for "/m/a.mp3", nFileOffset is 3 and nFileExtension 5. With no dot in the name,
// nFileExtension points at the terminator.
BOOL write_answer(OPENFILENAMEA* ofn, const std::string& utf8_path) {
    std::string path = cp1251::from_utf8(utf8_path);
    if (path.size() + 1 > ofn->nMaxFile) {
        t_error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t slash = path.find_last_of("/\\");
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(name);
    ofn->nFileExtension =
        static_cast<WORD>(dot != std::string::npos && dot > name ? dot + 1 : path.size());
    return TRUE;
}

}  // namespace
}  // namespace comdlg

using namespace comdlg;

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn) {
    t_error = 0;
    // Older, smaller layouts pass, as long as they are at least the version-4.00 size.
    if (!lpofn || lpofn->lStructSize < OPENFILENAME_SIZE_VERSION_400A) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!lpofn->lpstrFile || lpofn->nMaxFile == 0) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    Request r = make_request(*lpofn);
    std::optional<std::string> answer = choose(r);
    if (!answer) return FALSE;
    // The chosen filter is written back 1-based, and only when a path was chosen.
    lpofn->nFilterIndex = static_cast<DWORD>(r.filter + 1);
    return write_answer(lpofn, *answer);
}

DWORD CommDlgExtendedError() {
    return t_error;
}
