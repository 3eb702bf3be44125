#include "fonts/fonts.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "base/big5_unicode.h"
#include "fonts/cell.h"
#include "fonts/collection.h"
#include "fonts/font_discovery.h"
#include "fonts/font_slot.h"
#include "fonts/freetype.h"
#include "fonts/reader.h"

Fonts::Fonts() = default;

Fonts::~Fonts() {
  fonts_close(*this);
  for (FontSlot& slot : slots)
    if (slot.fd >= 0) ::close(slot.fd);
}

namespace {

// Opens a regular file read-only. The open does not wait (a FIFO of the
// name would wait for a writer for ever); anything but a regular file is
// no font. -1 when the file cannot be taken, with the reason in *why when
// it is there at all.
int open_regular_file(const std::string& name, std::string* why) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) *why = name + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = name + (S_ISDIR(st.st_mode) ? " is a directory" : " is not a regular file");
    ::close(fd);
    return -1;
  }
  return fd;
}

bool take_file(FontSlot& slot, const std::string& name) {
  std::string why;
  int fd = open_regular_file(name, &why);
  if (fd < 0) {
    if (slot.unreadable.empty()) slot.unreadable = why;
    return false;
  }
  slot.fd = fd;
  slot.file_name = name;
  return true;
}

bool valid_id(int16_t id) {
  return id >= 0 && id < kFontSlotCount;
}

// A name longer than this was once cut to it.
constexpr size_t kNameCut = 9;

void mark_unusable(FontSlot& slot, uint16_t glyph) {
  if (slot.glyph_unusable.empty()) slot.glyph_unusable.assign(65536, false);
  slot.glyph_unusable[glyph] = true;
}

}  // namespace

std::string font_file_candidate(const std::string& entry, const std::string& base,
                                const char* extension) {
  return entry + "/" + base + extension;
}

bool font_take_file(FontFiles& files, size_t whole_max, FontSlot& slot, const std::string& file,
                    std::string* why) {
  if (!take_file(slot, file)) {
    *why = "cannot be read: " +
           (slot.unreadable.empty() ? file + ": " + std::strerror(ENOENT) : slot.unreadable);
    return false;
  }
  return ttf_open_file(files, slot, whole_max, why);
}

FontFileName split_font_name(const std::string& name) {
  FontFileName split;
  split.base = name;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) return split;
  // A number past the largest face held stays at it: no collection has
  // that many faces, so it is "no face N" with N as written.
  int32_t face = 0;
  for (size_t i = colon + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return split;
    const int32_t digit = name[i] - '0';
    face = face > (INT32_MAX - digit) / 10 ? INT32_MAX : face * 10 + digit;
  }
  split.base = name.substr(0, colon);
  split.face = face;
  split.face_written = name.substr(colon + 1);
  return split;
}

namespace {

// The extensions a font file name may have; a base name is tried with each.
constexpr std::array<const char*, 4> kFontExtensions = {".ttf", ".ttc", ".otf", ".otc"};
constexpr std::array<const char*, 1> kNoExtension = {""};

bool has_font_extension(const std::string& name) {
  for (const char* ext : kFontExtensions) {
    const size_t n = std::strlen(ext);
    if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0) return true;
  }
  return false;
}

// Looks for the file of one name: a path (it holds a '/'), a file or base
// name along the font path and then among the system's files, a family or
// pattern of the system's fonts. True with the file taken.
bool find_named(Fonts& fonts, FontSlot& slot, const std::string& name) {
  const FontFileName split = split_font_name(name);
  slot.face_wanted = split.face;
  slot.face_written = split.face_written;
  const std::string& base = split.base;
  if (base.empty()) return false;
  if (base.find('/') != std::string::npos) return take_file(slot, base);
  const std::span<const char* const> extensions =
      has_font_extension(base) ? std::span<const char* const>(kNoExtension)
                               : std::span<const char* const>(kFontExtensions);
  const std::string& path = fonts.search.path;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    const std::string entry = path.substr(start, end - start);
    for (const char* extension : extensions)
      if (take_file(slot, font_file_candidate(entry, base, extension))) return true;
    start = end + 1;
  }
  // Not on the path: a font the system knows by that file name, or by that
  // family.
  const std::string system_file = system_font_file(fonts.system, base, extensions);
  if (!system_file.empty() && take_file(slot, system_file)) return true;
  SystemFont family;
  if (!system_font_family(fonts.system, base, &family) || !take_file(slot, family.file))
    return false;
  if (slot.face_wanted < 0) slot.face_wanted = family.face;
  return true;
}

}  // namespace

bool font_find_file(Fonts& fonts, int16_t id, const std::string& name, bool cut) {
  FontSlot& slot = font_slot(fonts, id);
  if (find_named(fonts, slot, name)) return true;
  // Names were once cut to nine characters: documents and control files
  // that rely on the cut still find their fonts.
  return cut && name.size() > kNameCut && find_named(fonts, slot, name.substr(0, kNameCut));
}

bool font_name_found(Fonts& fonts, const std::string& name, std::string* unreadable) {
  FontSlot scratch;
  const bool found = find_named(fonts, scratch, name);
  if (scratch.fd >= 0) ::close(scratch.fd);
  *unreadable = scratch.unreadable;
  return found;
}

bool font_read_file(Fonts& fonts, int16_t id, const std::string& label, std::string* why,
                    std::vector<std::string>* notes) {
  FontSlot& slot = font_slot(fonts, id);
  slot.box_side_max = fonts.search.box_side_max;
  std::string fault;
  bool read = ttf_open_file(fonts.files, slot, fonts.search.whole_file_max, &fault) &&
              ttf_read_collection(slot, &fault) && ttf_read_table_directory(slot, &fault) &&
              ttf_read_cmap(slot, &fault) && ttf_read_head(slot, &fault);
  if (read && !slot.freetype && slot.short_loca) notes->push_back("Short version of loca table.");
  read = read && font_choose_cell(slot, &fault) &&
         (!slot.freetype || ft_open_face(fonts.freetype, slot, &fault));
  if (!read) {
    // A font that cannot be read is refused whole; its file is of no more use.
    *why = label + " (" + slot.file_name + ") " + fault;
    font_release(slot);
    if (slot.fd >= 0) ::close(slot.fd);
    slot.fd = -1;
    slot.state = -1;
    return false;
  }
  slot.state = 1;
  return true;
}

namespace {

// "Font no.3 (NAME)", the font's label with the name asked for.
std::string named_label(int16_t id, const std::string& name) {
  return "Font no." + std::to_string(id) + " (" + name + ")";
}

FontOpened open_table_font(Fonts& fonts, int16_t id, const std::string& name, bool named) {
  FontOpened opened;
  if (id < 0 || id >= kTableFontCount) {
    opened.messages.push_back("Illegal Chinese font idex: " + std::to_string(id));
    return opened;
  }
  FontSlot& slot = font_slot(fonts, id);
  if (slot.state != 0) {
    opened.open = slot.state == 1;
    return opened;
  }
  slot.asked = name;
  const std::string label = "Font no." + std::to_string(id);
  const bool found = font_find_file(fonts, id, name, true);
  // Not found, or found and not to be read: "cannot be read: ./k.ttf is a
  // directory".
  const std::string not_found =
      slot.unreadable.empty() ? " not found" : " cannot be read: " + slot.unreadable;
  std::string why;
  if (!found && (named || fonts.search.path_given)) {
    opened.messages.push_back(named_label(id, name) + not_found);
    slot.state = -1;
    return opened;
  }
  if (!found) {
    // A name the user never gave, on no path the user gave: the font the
    // system has for Traditional Chinese.
    SystemFont system;
    if (!system_chinese_font(fonts.system, &system) || !take_file(slot, system.file)) {
      opened.messages.push_back(named_label(id, name) + not_found +
                                ", and the system has no Chinese font; Debian's fonts-noto-cjk, "
                                "fonts-arphic-ukai and fonts-arphic-uming have some");
      opened.none_installed = slot.unreadable.empty();
      slot.state = -1;
      return opened;
    }
    // The face is KIVO's choice for Traditional Chinese: fontconfig takes
    // any face of a collection whose faces cover the same characters.
    slot.face_wanted = -1;
    slot.face_written.clear();
    if (!font_read_file(fonts, id, label, &why, &opened.messages)) {
      opened.messages.push_back(why);
      return opened;
    }
    std::string face = ttf_face_names(slot, slot.directory_at).full_name;
    if (face.empty()) face = system.family;
    opened.messages.push_back(named_label(id, name) + not_found + "; using " + face + " (" +
                              system.file + ")");
    // The report of characters without glyphs names the font they were
    // looked for in.
    slot.asked = face;
    opened.open = true;
    return opened;
  }
  opened.open = font_read_file(fonts, id, label, &why, &opened.messages);
  if (!opened.open) opened.messages.push_back(why);
  return opened;
}

}  // namespace

// fontconfig, once started for a name, stays for the rest of the run:
// another font id or an English face may ask it again, and starting it
// again would read its configuration again.
FontOpened font_open(Fonts& fonts, int16_t id, const std::string& name, bool named) {
  return open_table_font(fonts, id, name, named);
}

std::string font_label(const Fonts& fonts, int16_t id) {
  if (id >= 0 && id < kTableFontCount)
    return "Font no." + std::to_string(id) + " (" + font_file_name(fonts, id) + ")";
  return "Fallback font (" + font_file_name(fonts, id) + ")";
}

bool font_is_open(const Fonts& fonts, int16_t id) {
  return valid_id(id) && font_slot(fonts, id).state == 1;
}

FontMetrics font_metrics(const Fonts& fonts, int16_t id) {
  if (!font_is_open(fonts, id)) return FontMetrics{};
  const FontSlot& slot = font_slot(fonts, id);
  return FontMetrics{slot.cell_width, slot.cell_height, slot.em_cell};
}

std::string font_file_name(const Fonts& fonts, int16_t id) {
  return valid_id(id) ? font_slot(fonts, id).file_name : std::string();
}

bool font_glyph_of(const Fonts& fonts, int16_t id, const Character& c, uint16_t* glyph) {
  if (c.vertical) return font_vertical_form_of(fonts, id, c, glyph);
  if (!font_is_open(fonts, id)) return false;
  const FontSlot& slot = font_slot(fonts, id);
  if (!slot.file) return false;
  switch (slot.map_kind) {
    case CharMapKind::none:
      return false;
    case CharMapKind::big5:
      return c.big5 != 0 && ttf_lookup(slot, static_cast<uint8_t>(c.big5 >> 8),
                                       static_cast<uint8_t>(c.big5), glyph);
    case CharMapKind::unicode_bmp:
    case CharMapKind::unicode_full:
      break;
  }
  if (ttf_lookup_unicode(slot, c.code_point, glyph)) return true;
  return c.big5 != 0 && ttf_lookup_unicode(slot,
                                           big5_private_use(static_cast<uint8_t>(c.big5 >> 8),
                                                            static_cast<uint8_t>(c.big5)),
                                           glyph);
}

GlyphLoad font_load_glyph(Fonts& fonts, int16_t id, uint16_t glyph, size_t max_points, Outline& out,
                          std::string* why) {
  outline_clear(out);
  if (!font_is_open(fonts, id)) return GlyphLoad::refused;
  FontSlot& slot = font_slot(fonts, id);
  if (!slot.glyph_unusable.empty() && slot.glyph_unusable[glyph]) return GlyphLoad::refused;
  GlyphOutline& contours = fonts.contours;
  GlyphRead read;
  if (slot.freetype) {
    read = ft_read_outline(slot, glyph, slot.cell_x, slot.cell_y, max_points, out, why);
  } else {
    read = ttf_read_glyph(slot, fonts.glyf, glyph, contours, why);
    // Every point costs the writer something: a glyph with more points
    // than it can take is refused before it is walked.
    if (read == GlyphRead::ok && contours.point_count > max_points) read = GlyphRead::too_large;
    // The Big5 fonts are drawn as they always were; the fonts of today as
    // TrueType means their curves.
    if (read == GlyphRead::ok) outline_from_contours(contours, out, !slot.em_cell);
    clear_outline(contours);
  }
  GlyphLoad result = GlyphLoad::ok;
  switch (read) {
    case GlyphRead::ok:
      break;
    case GlyphRead::empty:
      result = GlyphLoad::empty;
      break;
    case GlyphRead::damaged:
      result = GlyphLoad::damaged;
      break;
    case GlyphRead::too_large:
      result = GlyphLoad::too_many_points;
      break;
  }
  // Empty, damaged or too large: the same answer next time, without
  // reading the file again.
  if (result != GlyphLoad::ok) mark_unusable(slot, glyph);
  return result;
}

void font_refuse_glyph(Fonts& fonts, int16_t id, uint16_t glyph) {
  if (valid_id(id)) mark_unusable(font_slot(fonts, id), glyph);
}

uint64_t font_glyph_reads(const Fonts& fonts) {
  return fonts.glyf.reads;
}

uint32_t char_unicode(CharCode c) {
  if (c >= kVerticalChar && c < kVerticalChar + 0x10000) return c - kVerticalChar;
  if (!is_big5_char(c)) return c - kUnicodeChar;
  return big5_to_unicode(static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
}

void fonts_close(Fonts& fonts) {
  for (FontSlot& slot : fonts.slots)
    if (slot.state != 0) font_release(slot);
  fonts.english = EnglishFaces{};
  fonts.files.clear();
  system_fonts_finish(fonts.system);
  fonts.system.files.reset();
}

void font_release(FontSlot& slot) {
  std::vector<SubHeader>().swap(slot.sub_headers);
  std::vector<uint16_t>().swap(slot.glyph_ids);
  std::vector<Format4Segment>().swap(slot.segments);
  std::vector<Format12Group>().swap(slot.groups);
  slot.map_kind = CharMapKind::none;
  std::vector<bool>().swap(slot.glyph_unusable);
  slot.vertical_read = false;
  std::vector<std::pair<uint16_t, uint16_t>>().swap(slot.vertical_forms);
  slot.ft_face.reset();
  ttf_release_file(slot);
}
