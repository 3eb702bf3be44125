#include "fonts/font_discovery.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>

namespace {

bool start(SystemFonts& system) {
  if (!system.started) system.started = FcInit() == FcTrue;
  return system.started;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

void list_system_fonts(SystemFonts& system) {
  std::vector<std::string>& files = system.files.emplace();
  if (!start(system)) return;
  Pattern pattern(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(nullptr, pattern.get(), objects);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
        files.emplace_back(reinterpret_cast<const char*>(file));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
}

// A family name with its blanks left out and its letters in lower case.
std::string family_key(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c == ' ') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

bool ends_with_name(const std::string& path, const std::string& name) {
  if (path.size() < name.size()) return false;
  if (path.compare(path.size() - name.size(), name.size(), name) != 0) return false;
  return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

std::string string_of(FcPattern* p, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, n, &value) != FcResultMatch || value == nullptr) return "";
  return reinterpret_cast<const char*>(value);
}

// The best match of the pattern (substitutions as fontconfig makes them
// for any program), as a font of a file and a face.
Pattern best_match(FcPattern* wanted, SystemFont* out) {
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, wanted, &result));
  if (!match || result != FcResultMatch) return nullptr;
  out->file = string_of(match.get(), FC_FILE);
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  out->face = index & 0xFFFF;  // the high bits name an instance of a variable font
  out->family = string_of(match.get(), FC_FAMILY);
  if (out->file.empty()) return nullptr;
  return match;
}

}  // namespace

std::string system_font_file(SystemFonts& system, const std::string& base,
                             std::span<const char* const> extensions) {
  if (base.empty()) return "";
  if (!system.files) list_system_fonts(system);
  for (const char* ext : extensions) {
    const std::string name = base + ext;
    for (const std::string& file : *system.files)
      if (ends_with_name(file, name)) return file;
  }
  return "";
}

bool system_font_family(SystemFonts& system, const std::string& pattern_text, SystemFont* out) {
  if (pattern_text.empty() || !start(system)) return false;
  Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str())));
  if (!wanted) return false;
  const std::string family = string_of(wanted.get(), FC_FAMILY);
  if (family.empty()) return false;
  FcPatternAddBool(wanted.get(), FC_OUTLINE, FcTrue);
  Pattern match = best_match(wanted.get(), out);
  if (!match) return false;
  for (int n = 0;; ++n) {
    const std::string name = string_of(match.get(), FC_FAMILY, n);
    if (name.empty()) return false;
    if (family_key(name) == family_key(family)) {
      out->family = name;
      return true;
    }
  }
}

bool system_font_postscript(SystemFonts& system, const std::string& name, SystemFont* out) {
  if (name.empty() || !start(system)) return false;
  Pattern wanted(FcPatternCreate());
  FcPatternAddString(wanted.get(), FC_POSTSCRIPT_NAME,
                     reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_POSTSCRIPT_NAME,
                                          FC_FAMILY, static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(nullptr, wanted.get(), objects);
  FcObjectSetDestroy(objects);
  if (set == nullptr) return false;
  bool found = false;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    // fontconfig compares PostScript names without regard to case.
    if (string_of(font, FC_POSTSCRIPT_NAME) != name) continue;
    const std::string format = string_of(font, FC_FONTFORMAT);
    if (format != "TrueType" && format != "CFF") continue;
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    if (index < 0 || index >> 16 != 0) continue;  // a named instance
    const std::string file = string_of(font, FC_FILE);
    if (file.empty()) continue;
    if (found && (file > out->file || (file == out->file && index >= out->face))) continue;
    out->file = file;
    out->face = index;
    out->family = string_of(font, FC_FAMILY);
    found = true;
  }
  FcFontSetDestroy(set);
  return found;
}

bool system_chinese_font(SystemFonts& system, SystemFont* out) {
  if (!start(system)) return false;
  Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(":lang=zh-tw:outline=true")));
  if (!wanted) return false;
  Pattern match = best_match(wanted.get(), out);
  if (!match) return false;
  // fontconfig gives a font whatever: it must cover the language.
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-tw")) == FcLangEqual;
}

bool system_font_for_char(SystemFonts& system, uint32_t code_point, SystemFont* out) {
  if (!start(system)) return false;
  Pattern wanted(FcPatternCreate());
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, code_point);
  FcPatternAddCharSet(wanted.get(), FC_CHARSET, chars);
  FcCharSetDestroy(chars);
  FcPatternAddBool(wanted.get(), FC_OUTLINE, FcTrue);
  FcPatternAddString(wanted.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  Pattern match = best_match(wanted.get(), out);
  if (!match) return false;
  FcCharSet* has = nullptr;
  return FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) == FcResultMatch &&
         FcCharSetHasChar(has, code_point) == FcTrue;
}

void system_fonts_finish(SystemFonts& system) {
  if (system.started) FcFini();
  system.started = false;
}
