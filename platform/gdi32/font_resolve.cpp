// Which font file a LOGFONT names: a face added with AddFontResourceA by its own family name,
// else fontconfig after the Windows face names are mapped to their installed metric
// equivalents.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>

#include "platform/common/cp1251.h"
#include "platform/gdi32/font_engine.h"
#include "platform/gdi32/font_internal.h"

namespace rt::gdi {

namespace {

// key is compared with the lower-cased face name from the LOGFONT.
struct AddedFace {
    FaceMatch match;
    std::string key;  // lower-case family
};

// Allocated once and never deleted; used only under engine_mutex().
std::vector<AddedFace>& added_faces() {
    static auto* v = new std::vector<AddedFace>;
    return *v;
}

// Each byte is lowered through the Windows-1251 table.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(cp1251::to_lower(static_cast<unsigned char>(c)));
    return s;
}

// Windows face names and what stands in for them here.
const char* substitute(const std::string& key) {
    // The lookup is exact on the lower-cased name, and an empty face name maps to Liberation Sans.
    // Unknown names return null, and resolve_face then passes the name itself to fontconfig.
    static const std::map<std::string, const char*> kNames = {
        {"", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"tahoma", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
    };
    auto it = kNames.find(key);
    return it == kNames.end() ? nullptr : it->second;
}

// Same threshold that makes FontInstance embolden a non-bold face.
bool wants_bold(const LOGFONTA& lf) {
    return lf.lfWeight >= FW_SEMIBOLD;
}

bool find_added(const std::string& key, const LOGFONTA& lf, FaceMatch* out) {
    const AddedFace* best = nullptr;
    int best_score = 0;
    for (const AddedFace& f : added_faces()) {
        if (f.key != key) continue;
        // A weight mismatch costs 2 and an italic mismatch 1. A bold upright request therefore
        // prefers bold italic (score 1) over regular upright (score 2). The strict < keeps the
        // earliest-added face on ties.
        int score = (f.match.bold != wants_bold(lf)) * 2 + (f.match.italic != (lf.lfItalic != 0));
        if (!best || score < best_score) best = &f, best_score = score;
    }
    if (best) *out = best->match;
    return best != nullptr;
}

bool fc_string(FcPattern* p, const char* object, std::string* out) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) != FcResultMatch) return false;
    *out = reinterpret_cast<const char*>(s);
    return true;
}

bool match_fontconfig(const std::string& family, const LOGFONTA& lf, FaceMatch* out) {
    // FcInit runs once. A failure is kept, and fontconfig is then never consulted.
    static const bool kInit = FcInit();
    if (!kInit) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A weight of zero or less becomes 400 and anything above 1000 is capped, then the value is
    // converted to fontconfig's weight scale.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Configuration and default substitutions must be applied before FcFontMatch.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!found) return false;
    int index = 0, got_weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    // Only the file is required. A missing family leaves out->family as it was, and a missing
    // index, weight or slant keeps the default set above.
    bool ok = fc_string(found, FC_FILE, &out->file);
    fc_string(found, FC_FAMILY, &out->family);
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &got_weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    FcPatternDestroy(found);
    out->index = index;
    out->bold = got_weight >= FC_WEIGHT_DEMIBOLD;
    out->italic = slant != FC_SLANT_ROMAN;
    return ok;
}

}  // namespace

bool resolve_face(const LOGFONTA& lf, FaceMatch* out) {
    char name[LF_FACESIZE + 1] = {};
    // The extra zero byte terminates a face name that fills all 32 bytes.
    std::copy_n(lf.lfFaceName, LF_FACESIZE, name);
    std::string key = lower(cp1251::to_utf8(name));
    if (find_added(key, lf, out)) return true;
    const char* sub = substitute(key);
    if (match_fontconfig(sub ? sub : cp1251::to_utf8(name), lf, out)) return true;
    // The generic sans-serif match is the last resort. resolve_face fails only if it fails too.
    return match_fontconfig("sans-serif", lf, out);
}

int add_font_file(const std::string& path) {
    // Unlike the rest of the engine, this function takes engine_mutex() itself.
    std::lock_guard lock(engine_mutex());
    auto known = std::count_if(added_faces().begin(), added_faces().end(),
                               [&](const AddedFace& f) { return f.match.file == path; });
    // A path already registered is not reloaded; the number of its faces is returned again.
    if (known) return static_cast<int>(known);
    int added = 0;
    FT_Long count = 1;
    // count starts at 1 and is replaced by the first face's num_faces. Faces without a family name
    // are skipped and not counted, and an open failure ends the loop.
    for (FT_Long i = 0; i < count; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(ft_library(), path.c_str(), i, &face) != 0) break;
        count = face->num_faces;
        if (face->family_name) {
            FaceMatch m{path, static_cast<int>(i), face->family_name,
                        (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                        (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
            added_faces().push_back({m, lower(m.family)});
            ++added;
        }
        FT_Done_Face(face);
    }
    // Instances cached before this resolved without the new faces, so the cache is dropped.
    if (added) forget_instances();
    return added;
}

bool remove_font_file(const std::string& path) {
    std::lock_guard lock(engine_mutex());
    auto& v = added_faces();
    // Removes every face from that path; true if there was at least one.
    auto n = std::erase_if(v, [&](const AddedFace& f) { return f.match.file == path; });
    if (n) forget_instances();
    return n > 0;
}

}  // namespace rt::gdi

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a few allocations of its own initialisation unreachable for the whole
// process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
