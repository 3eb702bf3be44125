#include "fonts/fonts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "driver/messages.h"
#include "driver/settings.h"
#include "fonts/big5_unicode.h"
#include "fonts/cell.h"
#include "fonts/collection.h"
#include "fonts/font_discovery.h"
#include "fonts/font_slot.h"
#include "fonts/freetype.h"
#include "fonts/reader.h"

std::array<FontSlot, kChineseFontCount> font_slots;

namespace {

// Opens a regular file read-only; a directory of the same name is no font.
int open_regular_file(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool take_file(FontSlot& slot, const std::string& name) {
  int fd = open_regular_file(name);
  if (fd < 0) return false;
  slot.fd = fd;
  slot.file_name = name;
  return true;
}

bool valid_id(int16_t id) { return id >= 0 && id < kChineseFontCount; }

void mark_unusable(FontSlot& slot, uint16_t glyph) {
  if (slot.glyph_unusable.empty()) slot.glyph_unusable.assign(65536, false);
  slot.glyph_unusable[glyph] = true;
}

}  // namespace

void fonts_reset() {
  for (int id = 0; id < kChineseFontCount; ++id) {
    FontSlot& slot = font_slot(static_cast<int16_t>(id));
    font_release(static_cast<int16_t>(id));
    if (slot.fd >= 0) ::close(slot.fd);
    slot = FontSlot{};
  }
}

std::string font_file_candidate(const std::string& entry, const std::string& base,
                                const char* extension) {
  return entry + "/" + base + extension;
}

FontFileName split_font_name(const std::string& name) {
  FontFileName split;
  split.base = name;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) return split;
  // At most 9 characters in a name: the number cannot overflow.
  int32_t face = 0;
  for (size_t i = colon + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return split;
    face = face * 10 + (name[i] - '0');
  }
  split.base = name.substr(0, colon);
  split.face = face;
  return split;
}

bool font_find_file(int16_t id) {
  FontSlot& slot = font_slot(id);
  const FontFileName name = split_font_name(chinese_font_names[static_cast<size_t>(id)]);
  slot.face_wanted = name.face;
  const std::string& path = settings.font_path;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    const std::string entry = path.substr(start, end - start);
    for (const char* extension : {".ttf", ".ttc"})
      if (take_file(slot, font_file_candidate(entry, name.base, extension))) return true;
    start = end + 1;
  }
  // Not on the path: a font the system knows by that file name.
  const std::string system_file = system_font_file(name.base);
  return !system_file.empty() && take_file(slot, system_file);
}

FontOpen font_open(int16_t id, std::string* why) {
  if (!valid_id(id)) {
    *why = "Illegal Chinese font idex: " + std::to_string(id);
    return FontOpen::refused;
  }
  FontSlot& slot = font_slot(id);
  if (slot.state != 0) return slot.state == 1 ? FontOpen::open : FontOpen::refused;
  const std::string label = "Font no." + std::to_string(id) + " (";
  if (!font_find_file(id)) {
    *why = label + chinese_font_names[static_cast<size_t>(id)] + ") not found";
    slot.state = -1;
    return FontOpen::refused;
  }
  std::string fault;
  if (!ttf_map_file(id, &fault) || !ttf_read_collection(id, &fault) ||
      !ttf_read_table_directory(id, &fault) || !ttf_read_cmap(id, &fault) ||
      !ttf_read_head(id, &fault) || !font_choose_cell(slot, &fault) ||
      (slot.freetype && !ft_open_face(slot, &fault))) {
    // A font that cannot be read is refused whole; its file is of no more use.
    *why = label + slot.file_name + ") " + fault;
    font_release(id);
    ::close(slot.fd);
    slot.fd = -1;
    slot.state = -1;
    return FontOpen::refused;
  }
  slot.state = 1;
  return FontOpen::open;
}

bool font_is_open(int16_t id) { return valid_id(id) && font_slot(id).state == 1; }

FontMetrics font_metrics(int16_t id) {
  if (!font_is_open(id)) return FontMetrics{};
  const FontSlot& slot = font_slot(id);
  return FontMetrics{slot.cell_width, slot.cell_height, slot.em_cell};
}

const std::string& font_file_name(int16_t id) {
  static const std::string none;
  return valid_id(id) ? font_slot(id).file_name : none;
}

bool font_glyph_of(int16_t id, CharCode c, uint16_t* glyph) {
  if (!font_is_open(id) || font_slot(id).data == nullptr) return false;
  if (is_big5_char(c))
    return ttf_lookup(id, static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), glyph);
  return ttf_lookup_unicode(id, c - kUnicodeChar, glyph);
}

GlyphLoad font_load_glyph(int16_t id, uint16_t glyph, size_t max_points, Outline& out,
                          std::string* why) {
  outline_clear(out);
  if (!font_is_open(id)) return GlyphLoad::refused;
  FontSlot& slot = font_slot(id);
  if (!slot.glyph_unusable.empty() && slot.glyph_unusable[glyph]) return GlyphLoad::refused;
  static GlyphOutline contours;
  GlyphRead read;
  if (slot.freetype) {
    read = ft_read_outline(slot, glyph, slot.cell_x, slot.cell_y, max_points, out, why);
  } else {
    read = ttf_read_glyph(id, glyph, contours, why);
    // Every point costs the writer something: a glyph with more points
    // than it can take is refused before it is walked.
    if (read == GlyphRead::ok && contours.point_count > max_points) read = GlyphRead::too_large;
    if (read == GlyphRead::ok) outline_from_contours(contours, out);
    clear_outline(contours);
  }
  GlyphLoad result = GlyphLoad::ok;
  switch (read) {
    case GlyphRead::ok: break;
    case GlyphRead::empty: result = GlyphLoad::empty; break;
    case GlyphRead::damaged: result = GlyphLoad::damaged; break;
    case GlyphRead::too_large: result = GlyphLoad::too_many_points; break;
  }
  // Empty, damaged or too large: the same answer next time, without
  // reading the file again.
  if (result != GlyphLoad::ok) mark_unusable(slot, glyph);
  return result;
}

void font_refuse_glyph(int16_t id, uint16_t glyph) {
  if (valid_id(id)) mark_unusable(font_slot(id), glyph);
}

uint32_t char_unicode(CharCode c) {
  if (!is_big5_char(c)) return c - kUnicodeChar;
  return big5_to_unicode(static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
}

void fonts_close() {
  for (int id = 0; id < kChineseFontCount; ++id)
    if (font_slot(static_cast<int16_t>(id)).state != 0) font_release(static_cast<int16_t>(id));
}

void font_release(int16_t id) {
  if (!valid_id(id)) return;
  FontSlot& slot = font_slot(id);
  std::vector<SubHeader>().swap(slot.sub_headers);
  std::vector<uint16_t>().swap(slot.glyph_ids);
  std::vector<Format4Segment>().swap(slot.segments);
  std::vector<Format12Group>().swap(slot.groups);
  slot.map_kind = CharMapKind::none;
  std::vector<bool>().swap(slot.glyph_unusable);
  slot.ft_face.reset();
  ttf_unmap_file(id);
}
