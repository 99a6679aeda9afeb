/*
 * Asks fontconfig for upright sans-serif font files of one weight, and on Windows returns an empty
 * list. For both family names a pattern is built, completed by fontconfig's substitutions and
 * matched. The match is a best guess, so it is checked before its path is added to the result.
 */
#include "shell/font_lookup.h"

#ifndef _WIN32
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#endif

namespace shell {

#ifdef _WIN32

std::vector<std::filesystem::path> sans_font_files(bool) { return {}; }

#else

namespace {

// A font can list several family names, for instance in different languages, so all are compared.
// The family has to be NUL-terminated, because only its data pointer is passed on.
bool has_family(FcPattern* font, std::string_view family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.data())) == 0) return true;
    }
    return false;
}

// FcFontMatch always answers with something; only an outline font of the
// asked weight and slant is taken (bitmap faces and a regular face standing
// in for a missing bold are not).
bool fits(FcPattern* font, bool bold) {
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return false;
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
    const std::string_view kind(reinterpret_cast<const char*>(format));
    if (kind != "TrueType" && kind != "CFF") return false;
    int weight = 0, slant = 0;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) != FcResultMatch) return false;
    if (FcPatternGetInteger(font, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN) return false;
    // Medium counts as regular, while light faces fit neither weight.
    return bold ? weight >= FC_WEIGHT_DEMIBOLD : weight >= FC_WEIGHT_BOOK && weight < FC_WEIGHT_DEMIBOLD;
}

}  // namespace

std::vector<std::filesystem::path> sans_font_files(bool bold) {
    std::vector<std::filesystem::path> files;
    if (!FcInit()) return files;
    for (const char* family : {"DejaVu Sans", "sans-serif"}) {
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) break;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!font) continue;
        FcChar8* file = nullptr;
        // When DejaVu Sans is not installed the match is some other family, which is dropped here.
        // The generic sans-serif is an alias, so the matched font's own name is not compared.
        const bool named_family = std::strcmp(family, "sans-serif") == 0 || has_family(font, family);
        if (named_family && fits(font, bold) && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to the font pattern, so it is copied into the path before the
            // pattern is destroyed.
            std::filesystem::path path(reinterpret_cast<const char*>(file));
            // Both families can resolve to the same file, which is then listed once.
            if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(std::move(path));
        }
        FcPatternDestroy(font);
    }
    return files;
}

#endif

}  // namespace shell
