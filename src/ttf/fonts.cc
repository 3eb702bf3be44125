/*
 * Turns a font id into an open font file whose tables are ready in its slot. Opening splits the
 * configured name into a base and a face number, tries each directory of the search path and then
 * the system's fonts, and hands the file to the reader's steps in turn. The outcome is kept in the
 * slot's state, so a later request for the same id costs nothing and a failure is reported once.
 * Releasing drops only what was read into memory, while a reset also closes the files and restores
 * the defaults.
 */
#include "ttf/fonts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "driver/messages.h"
#include "ttf/collection.h"
#include "ttf/font_discovery.h"
#include "ttf/reader.h"

const char* const kDefaultFontPath = "/usr/local/share/fonts;/usr/share/fonts/truetype;.";

int16_t chinese_font = 3;
std::string font_path = kDefaultFontPath;
std::array<std::string, kChineseFontCount> chinese_font_names;
std::array<FontSlot, kChineseFontCount> font_slots;

namespace {

const std::array<const char*, kChineseFontCount> kDefaultNames = {
    "ntu_mm", "ntu_mb", "ntu_fs_m", "ntu_kai", "ntu_li_m", "ntu_mr", "ntu_br", "ntu_tw",
    "",       "",       "",         "avtmv",   "avmmv",    "avbmv",  "avsmv",  "avssm",
    "avntm",  "avnmm",  "avtbv",    "avmbv",   "avbbv",    "avsbv",  "avssb",  "avtyv",
    "avmyv",  "avbyv",  "avsyv",    "avdyv",   "avkv",     "avbkv",  "avfv",   "avsv",
    "avtlv",  "avlv",   "avhlv",    "aviv",    "avov",     "avynv",  "avbnv",  "",
};

// Opens a regular file read-only; a directory of the same name is no font.
int open_regular_file(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  // Opening a directory read-only succeeds, so only fstat can tell it apart from a font.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Must stay below the tables it fills: objects in one source file are constructed in order of
// definition.
struct FontTableInit {
  FontTableInit() { ttf_fonts_reset(); }
} font_table_init;

}  // namespace

void ttf_fonts_reset() {
  for (int id = 0; id < kChineseFontCount; ++id) {
    FontSlot& slot = font_slots[static_cast<size_t>(id)];
    // The release comes before the slot is overwritten, while the slot still describes the bytes
    // it holds.
    ttf_release_font(static_cast<int16_t>(id));
    if (slot.fd >= 0) ::close(slot.fd);
    slot = FontSlot{};
  }
  for (int i = 0; i < kChineseFontCount; ++i) chinese_font_names[i] = kDefaultNames[i];
  chinese_font = 3;
  font_path = kDefaultFontPath;
}

std::string font_file_candidate(const std::string& entry, const std::string& base,
                                const char* extension) {
  return entry + "/" + base + extension;
}

FontFileName split_font_name(const std::string& name) {
  FontFileName split;
  split.base = name;
  const size_t colon = name.rfind(':');
  // With no colon, or a colon at either end, the whole name is the base; so it is when a non-digit
  // follows the colon.
  if (colon == std::string::npos || colon == 0 || colon + 1 == name.size()) return split;
  // At most 9 characters in a name: the number cannot overflow.
  int32_t face = 0;
  for (size_t i = colon + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return split;
    // For "kai:12" the face goes 0, 1, 12 and the base is "kai".
    face = face * 10 + (name[i] - '0');
  }
  split.base = name.substr(0, colon);
  split.face = face;
  return split;
}

namespace {

bool take_file(FontSlot& slot, const std::string& name) {
  int fd = open_regular_file(name);
  if (fd < 0) return false;
  slot.fd = fd;
  slot.file_name = name;
  return true;
}

}  // namespace

bool ttf_find_font_file(int16_t id) {
  FontSlot& slot = font_slots[static_cast<size_t>(id)];
  const FontFileName name = split_font_name(chinese_font_names[static_cast<size_t>(id)]);
  slot.face_wanted = name.face;
  size_t start = 0;
  while (start < font_path.size()) {
    size_t end = font_path.find(';', start);
    if (end == std::string::npos) end = font_path.size();
    const std::string entry = font_path.substr(start, end - start);
    // Both extensions are tried before moving on, so a .ttc in an earlier directory wins over a
    // .ttf in a later one.
    for (const char* extension : {".ttf", ".ttc"})
      if (take_file(slot, font_file_candidate(entry, name.base, extension))) return true;
    start = end + 1;
  }
  // Not on the path: a font the system knows by that file name.
  const std::string system_file = system_font_file(name.base);
  return !system_file.empty() && take_file(slot, system_file);
}

int16_t ttf_open_font(int16_t id) {
  if (id < 0 || id >= kChineseFontCount) {
    print_message("Illegal Chinese font idex: " + std::to_string(id));
    return -1;
  }
  FontSlot& slot = font_slots[static_cast<size_t>(id)];
  if (slot.state != 0) return slot.state;
  if (!ttf_find_font_file(id)) {
    print_message("Font no." + std::to_string(id) + " (" +
                  chinese_font_names[static_cast<size_t>(id)] + ") not found");
    slot.state = -1;
    return -1;
  }
  std::string why;
  // The chain stops at the first step that fails, leaving its reason in why; mapping goes first
  // because the others need the bytes.
  if (!ttf_map_file(id, &why) || !ttf_read_collection(id, &why) ||
      !ttf_read_table_directory(id, &why) || !ttf_read_cmap(id, &why) ||
      !ttf_read_head(id, &why)) {
    // A font that cannot be read is refused whole; its file is of no more use.
    print_message("Font no." + std::to_string(id) + " (" + slot.file_name + ") " + why);
    ttf_release_font(id);
    ::close(slot.fd);
    // Without this, ttf_fonts_reset would close the number again, perhaps after another file had
    // received it.
    slot.fd = -1;
    slot.state = -1;
    return -1;
  }
  slot.state = 1;
  return 1;
}

void ttf_release_font(int16_t id) {
  if (id < 0 || id >= kChineseFontCount) return;
  FontSlot& slot = font_slots[static_cast<size_t>(id)];
  // Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
  std::vector<SubHeader>().swap(slot.sub_headers);
  std::vector<uint16_t>().swap(slot.glyph_ids);
  std::vector<Format4Segment>().swap(slot.segments);
  std::vector<Format12Group>().swap(slot.groups);
  slot.map_kind = CharMapKind::none;
  std::vector<bool>().swap(slot.glyph_unusable);
  // The state is left alone, so ttf_open_font does not read a released font again until
  // ttf_fonts_reset.
  ttf_unmap_file(id);
}
