/*
 * Asks fontconfig which font files the system has and which font answers to a file name, family,
 * PostScript name, language or single character. Results are copied into strings, so they outlive
 * fontconfig's own objects. The family, language and character lookups go through best_match and
 * then check its answer, since a match is only the nearest font; the PostScript lookup goes
 * through a listing instead. The file list, the character pages and the matches by character are
 * kept in SystemFonts, and system_fonts_finish drops those tied to the running fontconfig.
 */
#include "fonts/font_discovery.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>

namespace {

// A failed FcInit leaves `started` false, so the next call tries again.
bool start(SystemFonts& system) {
  if (!system.started) system.started = FcInit() == FcTrue;
  return system.started;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

void list_system_fonts(SystemFonts& system) {
  // The list exists, though empty, before anything can fail: system_font_file tests only whether
  // it is there, and so does not list again after a failure.
  std::vector<std::string>& files = system.files.emplace();
  if (!start(system)) return;
  Pattern pattern(FcPatternCreate());
  // With the file as the one object asked for, fontconfig gives a path once, so a collection of
  // several faces makes one entry.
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

// True when the path ends in `name` right after a slash, or is `name` itself, case included:
// "kai.ttf" fits "/f/kai.ttf" but not "/f/bkai.ttf", where the character before it is 'b'.
bool ends_with_name(const std::string& path, const std::string& name) {
  if (path.size() < name.size()) return false;
  if (path.compare(path.size() - name.size(), name.size(), name) != 0) return false;
  return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

// The n-th value of the object; "" also when n is past the last one, which is what ends the loop
// in system_font_family.
std::string string_of(FcPattern* p, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(p, object, n, &value) != FcResultMatch || value == nullptr) return "";
  return reinterpret_cast<const char*>(value);
}

// The best match of the pattern (substitutions as fontconfig makes them
// for any program), as a font of a file and a face.
Pattern best_match(FcPattern* wanted, SystemFont* out) {
  // Both substitutions must come before FcFontMatch, and they change `wanted` itself: what a
  // caller needs of its own request has to be read earlier.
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
  // The order of the extensions outranks that of the files: with ".ttf" before ".ttc", a .ttf
  // anywhere in the list wins.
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
  // Read before best_match, whose substitutions can add other families to the pattern.
  const std::string family = string_of(wanted.get(), FC_FAMILY);
  if (family.empty()) return false;
  FcPatternAddBool(wanted.get(), FC_OUTLINE, FcTrue);
  Pattern match = best_match(wanted.get(), out);
  if (!match) return false;
  // A font may carry several family names, and one equal to the requested family is enough.
  // Running out of names means fontconfig put another font in its place, which counts as not
  // found, though `out` has been filled by then.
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
  // A listing, unlike a match, has only fonts that meet the pattern, so no substitute turns up
  // here.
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
    // The lowest path wins, then the lowest face index, whatever order fontconfig lists them in:
    // "/a/x.otf" replaces "/b/x.otf", and face 1 replaces face 3 of the same file.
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
  // FcLangEqual alone passes: a font for Chinese of another territory only gives
  // FcLangDifferentTerritory and is refused. `langs` belongs to the match and is not freed here.
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-tw")) == FcLangEqual;
}

namespace {

// The characters of every font the system lists, by page.
void list_char_pages(SystemFonts& system) {
  system.chars_listed = true;
  Pattern any(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(nullptr, any.get(), objects);
  FcObjectSetDestroy(objects);
  if (set == nullptr) return;
  for (int i = 0; i < set->nfont; ++i) {
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
        chars == nullptr)
      continue;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    static_assert(FC_CHARSET_MAP_SIZE == 8);
    // A page is 256 code points in eight 32-bit words, `base` being the first code point. Fonts
    // are appended in list order, which keeps the places in a holders_of key ascending.
    for (FcChar32 base = FcCharSetFirstPage(chars, map, &next); base != FC_CHARSET_DONE;
         base = FcCharSetNextPage(chars, map, &next)) {
      CharsetPageEntry entry;
      entry.font = static_cast<uint32_t>(i);
      for (size_t w = 0; w < entry.bits.size(); ++w) entry.bits[w] = map[w];
      system.char_pages[base].push_back(entry);
    }
  }
  FcFontSetDestroy(set);
}

// The places of the fonts that have the character, as bytes: "" for none.
std::string holders_of(const SystemFonts& system, uint32_t code_point) {
  std::string key;
  const auto page = system.char_pages.find(code_point & ~0xFFu);
  if (page == system.char_pages.end()) return key;
  const uint32_t bit = code_point & 0xFF;
  for (const CharsetPageEntry& e : page->second) {
    // U+4E2D, for example, is on page 0x4E00 with `bit` 45: word 1, bit 13.
    if ((e.bits[bit >> 5] >> (bit & 31) & 1) == 0) continue;
    // Four bytes a place, lowest first, so that different sets of fonts cannot make the same key:
    // place 258 gives 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) key += static_cast<char>(e.font >> shift & 0xFF);
  }
  return key;
}

// fontconfig's match for a pattern that asks for the character in an
// outline font for Traditional Chinese, taken when the font has it.
std::optional<SystemFont> match_for_char(uint32_t code_point) {
  Pattern wanted(FcPatternCreate());
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, code_point);
  FcPatternAddCharSet(wanted.get(), FC_CHARSET, chars);
  // The pattern holds its own reference to the set, so this one can go at once.
  FcCharSetDestroy(chars);
  FcPatternAddBool(wanted.get(), FC_OUTLINE, FcTrue);
  FcPatternAddString(wanted.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  SystemFont font;
  Pattern match = best_match(wanted.get(), &font);
  if (!match) return std::nullopt;
  FcCharSet* has = nullptr;
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch ||
      FcCharSetHasChar(has, code_point) != FcTrue)
    return std::nullopt;
  return font;
}

}  // namespace

bool system_font_for_char(SystemFonts& system, uint32_t code_point, SystemFont* out) {
  if (!start(system)) return false;
  if (!system.chars_listed) list_char_pages(system);
  // The match scores a font by whether it has the character and by what
  // the pattern asks besides, which is the same for every character: fonts
  // that have the same characters' holders give the same match.
  const std::string holders = holders_of(system, code_point);
  if (holders.empty()) return false;
  // An empty answer is remembered as well, so a set of holders is matched once.
  auto known = system.font_by_holders.find(holders);
  if (known == system.font_by_holders.end())
    known = system.font_by_holders.emplace(holders, match_for_char(code_point)).first;
  if (!known->second) return false;
  *out = *known->second;
  return true;
}

// The list in system.files stays, as it holds plain copies of the paths; a later lookup that needs
// fontconfig starts it again.
void system_fonts_finish(SystemFonts& system) {
  if (system.started) FcFini();
  system.started = false;
  // The places in the list are fontconfig's of this start.
  system.chars_listed = false;
  // list_char_pages appends to the pages, so any left here would be mixed with those of the next
  // listing.
  system.char_pages.clear();
  system.font_by_holders.clear();
}
