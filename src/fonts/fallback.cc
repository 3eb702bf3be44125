// The fallback chain: the fonts of the settings' list, opened before the
// document begins, and the fonts the system gives for single characters.
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/settings.h"
#include "fonts/font_discovery.h"
#include "fonts/font_slot.h"
#include "fonts/fonts.h"

namespace {

struct Fallbacks {
  size_t listed = 0;  // the list's fonts: ids kFallbackFirst onwards
  int16_t next = kFallbackFirst;
  // -ffa: the font the system gave for each code point asked about (-1:
  // none), and the file and face of each font so opened.
  std::unordered_map<uint32_t, int16_t> by_char;
  std::vector<std::pair<std::string, int32_t>> system_fonts;
};
Fallbacks fallbacks;

}  // namespace

void fallbacks_reset() { fallbacks = Fallbacks{}; }

bool fonts_open_fallbacks(std::vector<std::string>* said_all) {
  bool all = true;
  for (const std::string& name : settings.fallback_fonts) {
    if (fallbacks.next >= kFontSlotCount) break;
    const int16_t id = fallbacks.next;
    std::string said;
    const std::string label = "Fallback font " + name;
    if (!font_take_named(id, name)) {
      const std::string& unreadable = font_slot(id).unreadable;
      said = label + (unreadable.empty() ? " not found" : " cannot be read: " + unreadable);
      font_slot(id).state = -1;
    } else if (font_read_file(id, label, &said)) {
      ++fallbacks.next;
      ++fallbacks.listed;
      continue;
    }
    said_all->push_back(said);
    all = false;
  }
  return all;
}

int16_t font_fallback(CharCode c, size_t k) {
  if (k < fallbacks.listed) return static_cast<int16_t>(kFallbackFirst + k);
  if (k > fallbacks.listed || !settings.fallback_auto) return -1;
  const uint32_t code_point = char_unicode(c);
  if (code_point == 0) return -1;
  const auto known = fallbacks.by_char.find(code_point);
  if (known != fallbacks.by_char.end()) return known->second;
  int16_t id = -1;
  SystemFont system;
  if (system_font_for_char(code_point, &system)) {
    for (size_t i = 0; i < fallbacks.system_fonts.size() && id < 0; ++i)
      if (fallbacks.system_fonts[i].first == system.file &&
          fallbacks.system_fonts[i].second == system.face)
        id = static_cast<int16_t>(kFallbackFirst + fallbacks.listed + i);
    if (id < 0 && fallbacks.next < kFontSlotCount) {
      const int16_t fresh = fallbacks.next++;
      fallbacks.system_fonts.emplace_back(system.file, system.face);
      std::string said;
      if (font_take_named(fresh, system.file + ":" + std::to_string(system.face)) &&
          font_read_file(fresh, "Fallback font " + system.family, &said))
        id = fresh;
      else
        font_slot(fresh).state = -1;
    }
  }
  fallbacks.by_char.emplace(code_point, id);
  return id;
}
