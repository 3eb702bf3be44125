// The fallback chain: the fonts of the search's list, opened before the
// document begins, and the fonts the system gives for single characters.
#include <string>
#include <vector>

#include "fonts/font_discovery.h"
#include "fonts/fonts.h"

// Fills consecutive slots from fallbacks.next in the order of the list and stops at the first name
// that fails, with its message in `failures`. It has to run before font_fallback gives a slot to a
// system font, since the listed fonts are later reached by position alone.
FallbacksOpened fonts_open_fallbacks(Fonts& fonts) {
  FallbacksOpened opened;
  Fallbacks& fallbacks = fonts.fallbacks;
  size_t unused = 0;
  for (const std::string& name : fonts.search.fallbacks) {
    const std::string label = "Fallback font " + name;
    std::string said;
    if (fallbacks.next >= kFontSlotCount) {
      // No slot for it: it must still be there.
      std::string unreadable;
      if (font_name_found(fonts, name, &unreadable)) {
        ++unused;
        continue;
      }
      said = label + (unreadable.empty() ? " not found" : " cannot be read: " + unreadable);
    } else {
      const int16_t id = fallbacks.next;
      FontSlot& slot = font_slot(fonts, id);
      slot.asked = name;
      if (!font_find_file(fonts, id, name, false)) {
        said = label +
               (slot.unreadable.empty() ? " not found" : " cannot be read: " + slot.unreadable);
        slot.state = -1;
      } else if (font_read_file(fonts, id, label, &said, &opened.notes)) {
        // Both move only after a successful read, so the listed fonts leave no gap between their
        // slots.
        ++fallbacks.next;
        ++fallbacks.listed;
        continue;
      }
    }
    opened.failures.push_back(said);
    opened.all = false;
    return opened;
  }
  if (unused > 0)
    opened.notes.push_back(std::to_string(unused) + " fallback font" + (unused == 1 ? "" : "s") +
                           " after the first " + std::to_string(kFontSlotCount - kFallbackFirst) +
                           " not used");
  return opened;
}

// The k-th choice for a character: the listed fonts first, then, at k equal to their count, one
// font from the system, then -1. With two listed fonts k 0 and 1 give those, k 2 asks the system
// and k 3 ends the chain.
int16_t font_fallback(Fonts& fonts, const Character& c, size_t k, std::vector<std::string>* notes) {
  Fallbacks& fallbacks = fonts.fallbacks;
  if (k < fallbacks.listed) return static_cast<int16_t>(kFallbackFirst + k);
  if (k > fallbacks.listed || !fonts.search.fallback_auto) return -1;
  const uint32_t code_point = c.code_point;
  if (code_point == 0) return -1;
  const auto known = fallbacks.by_char.find(code_point);
  if (known != fallbacks.by_char.end()) return known->second;
  int16_t id = -1;
  SystemFont system;
  if (system_font_for_char(fonts.system, code_point, &system)) {
    for (size_t i = 0; i < fallbacks.system_fonts.size() && id < 0; ++i)
      if (fallbacks.system_fonts[i].first == system.file &&
          fallbacks.system_fonts[i].second == system.face)
        id = static_cast<int16_t>(kFallbackFirst + fallbacks.listed + i);
    if (id < 0 && fallbacks.next < kFontSlotCount) {
      const int16_t fresh = fallbacks.next++;
      // The pair is added whenever a slot is taken, even if the read then fails: entry i must stay
      // in step with slot kFallbackFirst + listed + i, which the search above counts on.
      fallbacks.system_fonts.emplace_back(system.file, system.face);
      FontSlot& slot = font_slot(fonts, fresh);
      slot.asked = system.family;
      std::string said;
      if (font_find_file(fonts, fresh, system.file + ":" + std::to_string(system.face), false) &&
          font_read_file(fonts, fresh, "Fallback font " + system.family, &said, notes))
        id = fresh;
      else
        slot.state = -1;
    }
  }
  // A -1 is kept too, so a character without a font is looked up once.
  fallbacks.by_char.emplace(code_point, id);
  return id;
}
