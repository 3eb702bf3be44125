#include "fonts/font_discovery.h"

#include <fontconfig/fontconfig.h>

#include <optional>
#include <vector>

namespace {

// The files of the system's fonts, once listed.
std::optional<std::vector<std::string>> system_files;

void list_system_fonts() {
  system_files.emplace();
  if (!FcInit()) return;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
        system_files->emplace_back(reinterpret_cast<const char*>(file));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // The names are copied: the library's configuration and caches can go
  // (left in place, they are memory never given back).
  FcFini();
}

bool ends_with_name(const std::string& path, const std::string& name) {
  if (path.size() < name.size()) return false;
  if (path.compare(path.size() - name.size(), name.size(), name) != 0) return false;
  return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

}  // namespace

std::string system_font_file(const std::string& base) {
  if (base.empty()) return "";
  if (!system_files) list_system_fonts();
  for (const char* ext : {".ttf", ".ttc"}) {
    const std::string name = base + ext;
    for (const std::string& file : *system_files)
      if (ends_with_name(file, name)) return file;
  }
  return "";
}
