#include "fonts/collection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fonts/reader.h"

namespace {

// True when the table directory at `at` (its 12-byte header and its
// records) lies inside the file. Its header is read, not held: a
// collection may claim any number of faces.
bool directory_fits(const FontSlot& slot, size_t at) {
  uint8_t header[12];
  std::string unread;
  if (!font_read_into(slot, at, sizeof header, header, &unread)) return false;
  const uint16_t table_count = static_cast<uint16_t>(header[4] << 8 | header[5]);
  return font_file_fits(slot, at + 12, 16 * static_cast<uint64_t>(table_count));
}

// The table of `tag` listed in the directory at `at` (which fits), when
// it lies inside the file; a tag listed twice keeps its later record.
bool directory_table(const FontSlot& slot, size_t at, const char* tag, TableSlice* out) {
  Cursor c = font_hold(slot, at, 12);
  cursor_seek(c, 4);
  const uint16_t table_count = cursor_u16(c);
  if (c.failed) return false;
  const Cursor records = font_hold(slot, at + 12, 16 * static_cast<uint64_t>(table_count));
  if (records.failed) return false;
  bool found = false;
  for (size_t q = 0; q < table_count; ++q) {
    const size_t record = 16 * q;
    if (std::memcmp(records.data + record, tag, 4) != 0) continue;
    Cursor r = records;
    cursor_seek(r, record + 8);
    const uint32_t offset = cursor_u32(r);
    const uint32_t length = cursor_u32(r);
    *out = TableSlice{offset, length, true};
    found = true;
  }
  return found && font_file_fits(slot, out->offset, out->length);
}

bool is_word_character(uint32_t ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// True when the characters hold the two letters (lower case; either case
// in the text) as a word of its own.
bool says_word(const std::vector<uint32_t>& text, char a, char b) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if ((text[i] | 0x20) != static_cast<uint32_t>(a) ||
        (text[i + 1] | 0x20) != static_cast<uint32_t>(b))
      continue;
    const bool alone_before = i == 0 || !is_word_character(text[i - 1]);
    const bool alone_after = i + 2 == text.size() || !is_word_character(text[i + 2]);
    if (alone_before && alone_after) return true;
  }
  return false;
}

// Characters as UTF-8 (UTF-16 surrogates and values past U+10FFFF as '?').
std::string utf8_of(const std::vector<uint32_t>& text) {
  std::string out;
  for (uint32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF)) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += '?';
    }
  }
  return out;
}

constexpr uint16_t kFullNameId = 4;
constexpr uint16_t kWindowsZhTw = 0x0404;
constexpr uint16_t kMacChineseTraditional = 19;

// The face asked for, as the name wrote it.
std::string face_number(const FontSlot& slot) {
  return slot.face_written.empty() ? std::to_string(slot.face_wanted) : slot.face_written;
}

}  // namespace

// name table:
//   0   u16  version (0; version 1 adds language-tag records, not read)
//   2   u16  count
//   4   u16  storageOffset, from the start of the table
//   6   count * 12 name records: +0 u16 platformID, +2 u16 encodingID,
//       +4 u16 languageID, +6 u16 nameID, +8 u16 length, +10 u16 offset
//       (from storageOffset)
// Strings of platforms 0 (Unicode) and 3 (Windows) are UTF-16BE; those of
// platform 1 (Macintosh) are single bytes, ASCII in the range looked at.
// A record whose string lies outside the table is passed over.

bool name_record(Cursor& name, uint16_t storage, size_t i, NameRecord* out) {
  cursor_seek(name, 6 + 12 * i);
  out->platform = cursor_u16(name);
  cursor_skip(name, 2);
  out->language = cursor_u16(name);
  out->name_id = cursor_u16(name);
  const uint16_t length = cursor_u16(name);
  const uint16_t offset = cursor_u16(name);
  if (name.failed) return false;
  out->text = cursor_slice(name, static_cast<size_t>(storage) + offset, length);
  return true;
}

FaceNames ttf_face_names(const FontSlot& slot, uint32_t directory_at) {
  FaceNames names;
  TableSlice slice;
  if (!directory_fits(slot, directory_at) || !directory_table(slot, directory_at, "name", &slice))
    return names;
  // Read for the question and let go: a collection's faces are looked at
  // one after the other.
  std::vector<uint8_t> bytes;
  Cursor name;
  std::string unread;
  if (!font_fetch(slot, slice.offset, slice.length, bytes, &name, &unread)) return names;
  cursor_seek(name, 2);
  const uint16_t count = cursor_u16(name);
  const uint16_t storage = cursor_u16(name);
  if (name.failed) return names;
  std::vector<uint32_t> text;
  bool english_found = false;
  for (size_t i = 0; i < count && i < kNameRecordsMax; ++i) {
    NameRecord record;
    if (!name_record(name, storage, i, &record)) break;
    const uint16_t platform = record.platform, language = record.language;
    if ((platform == 3 && language == kWindowsZhTw) ||
        (platform == 1 && language == kMacChineseTraditional))
      names.zh_tw_record = true;
    const bool english = (platform == 3 && language == 0x0409) || (platform == 1 && language == 0);
    if (record.name_id != kFullNameId ||
        (names.full_name_says_tw && (english_found || !english)))
      continue;
    Cursor& s = record.text;
    if (s.failed) continue;
    text.clear();
    if (platform == 1) {
      while (s.pos < s.size && text.size() < kNameUnitsMax) text.push_back(cursor_u8(s));
    } else if (platform == 0 || platform == 3) {
      while (s.pos + 1 < s.size && text.size() < kNameUnitsMax) text.push_back(cursor_u16(s));
    }
    names.full_name_says_tw = names.full_name_says_tw || says_word(text, 't', 'w');
    names.full_name_says_tc = names.full_name_says_tc || says_word(text, 't', 'c');
    if (names.full_name.empty() || (english && !english_found)) {
      names.full_name = utf8_of(text);
      english_found = english;
    }
  }
  return names;
}

// Collection header:
//   0   tag  'ttcf'
//   4   u16  majorVersion, u16 minorVersion (1.0; 2.0 adds signature
//            fields after the offsets, not read)
//   8   u32  numFonts
//   12  numFonts * u32  offset of each face's table directory, from the
//            start of the file
// Every face's directory must lie inside the file, whichever face is used.

bool ttf_read_collection(FontSlot& slot, std::string* why) {
  slot.face = 0;
  slot.face_count = 0;
  slot.directory_at = 0;
  const uint64_t size = slot.file ? slot.file->size : 0;
  Cursor file = font_hold(slot, 0, std::min<uint64_t>(size, 12));
  if (file.failed && slot.file && slot.file->shrunk) {
    *why = kShorterWhileRead;
    return false;
  }
  if (!cursor_fits(file, 0, 4) || std::memcmp(file.data, "ttcf", 4) != 0) {
    if (slot.face_wanted > 0) {
      *why = "is a single font, not a collection; there is no face " + face_number(slot);
      return false;
    }
    return true;
  }
  cursor_seek(file, 8);
  const uint32_t face_count = cursor_u32(file);
  if (file.failed || !font_file_fits(slot, 12, 4 * static_cast<uint64_t>(face_count))) {
    *why = "is damaged: its collection header runs past the end of the file";
    return false;
  }
  Cursor offsets = font_hold(slot, 12, 4 * static_cast<uint64_t>(face_count));
  if (offsets.failed) {
    *why = kShorterWhileRead;
    return false;
  }
  if (face_count == 0) {
    *why = "is damaged: its collection header lists no faces";
    return false;
  }
  std::vector<uint32_t> directories(face_count);
  for (uint32_t f = 0; f < face_count; ++f) {
    directories[f] = cursor_u32(offsets);
    if (!directory_fits(slot, directories[f])) {
      *why = slot.file->shrunk ? std::string(kShorterWhileRead)
                               : "is damaged: the table directory of face " + std::to_string(f) +
                                     " of its collection lies outside the file";
      return false;
    }
  }
  uint32_t face = 0;
  if (slot.face_wanted >= 0) {
    if (static_cast<uint32_t>(slot.face_wanted) >= face_count) {
      *why =
          "is a collection of " + std::to_string(face_count) +
          (face_count == 1 ? " face (0)" : " faces (0 to " + std::to_string(face_count - 1) + ")") +
          "; there is no face " + face_number(slot);
      return false;
    }
    face = static_cast<uint32_t>(slot.face_wanted);
  } else {
    const uint32_t scanned = face_count < kFaceScanMax ? face_count : kFaceScanMax;
    int64_t by_name = -1, by_tc = -1, by_language = -1;
    for (uint32_t f = 0; f < scanned && by_name < 0; ++f) {
      const FaceNames names = ttf_face_names(slot, directories[f]);
      if (names.full_name_says_tw) by_name = f;
      if (names.full_name_says_tc && by_tc < 0) by_tc = f;
      if (names.zh_tw_record && by_language < 0) by_language = f;
    }
    face = static_cast<uint32_t>(by_name >= 0       ? by_name
                                 : by_tc >= 0       ? by_tc
                                 : by_language >= 0 ? by_language
                                                    : 0);
  }
  slot.face = face;
  slot.face_count = face_count;
  slot.directory_at = directories[face];
  return true;
}
