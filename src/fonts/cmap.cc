// The character maps: the choice of a subtable, the format 2 (Big5),
// format 4 and format 12 (Unicode) subtables, each checked whole when the
// font opens, and the lookup of a Big5 code.
#include <algorithm>

#include "base/big5_unicode.h"
#include "fonts/reader.h"

namespace {

void clear_maps(FontSlot& slot) {
  slot.map_kind = CharMapKind::none;
  slot.sub_header_keys.fill(0);
  std::vector<SubHeader>().swap(slot.sub_headers);
  std::vector<uint16_t>().swap(slot.glyph_ids);
  slot.unicode_map = TableSlice{};
  std::vector<Format4Segment>().swap(slot.segments);
  std::vector<Format12Group>().swap(slot.groups);
}

// Format 2 subtable (high-byte mapping through table):
//   0    u16  format (2)
//   2    u16  length of the subtable in bytes
//   4    u16  language
//   6    256 * u16 subHeaderKeys: 8 * the sub-header index of each lead byte
//   518  s * 8 sub-headers: +0 u16 firstCode, +2 u16 entryCount,
//        +4 i16 idDelta, +6 u16 idRangeOffset (bytes from this field to
//        the glyph entry for firstCode)
//   518 + 8s  u16 glyph entries up to the end of the subtable
//
// Every sub-header's range of glyph entries must lie inside the entries
// the subtable holds; that is what lets a lookup go without checks.

bool read_format2(FontSlot& slot, const Cursor& cmap, size_t sub, std::string* why) {
  if (!cursor_fits(cmap, sub, 518)) {
    *why = "is damaged: its format 2 character map runs past the cmap table";
    return false;
  }
  Cursor head = cmap;
  cursor_seek(head, sub + 2);
  uint16_t length = cursor_u16(head);
  if (!cursor_fits(cmap, sub, length)) {
    *why = "is damaged: its format 2 character map runs past the cmap table";
    return false;
  }
  Cursor map = cursor_slice(cmap, sub, length);

  cursor_seek(map, 6);
  uint16_t largest = 0;
  for (size_t b = 0; b < 256; ++b) {
    uint16_t key = static_cast<uint16_t>(cursor_u16(map) >> 3);
    slot.sub_header_keys[b] = key;
    if (key > largest) largest = key;
  }
  const size_t header_count = static_cast<size_t>(largest) + 1;
  const size_t entries_at = 518 + 8 * header_count;
  if (map.failed || entries_at > length) {
    *why = "is damaged: its format 2 character map is too short for its " +
           std::to_string(header_count) + " sub-headers";
    return false;
  }
  const size_t entry_count = (length - entries_at) / 2;

  slot.sub_headers.assign(header_count, SubHeader{});
  for (size_t k = 0; k < header_count; ++k) {
    SubHeader& h = slot.sub_headers[k];
    h.first_code = cursor_u16(map);
    h.entry_count = cursor_u16(map);
    h.id_delta = cursor_i16(map);
    uint16_t range_offset = cursor_u16(map);
    // The entry for first_code as an index into the entries that follow the
    // last sub-header (the field itself lies 8 * (s - 1 - k) + 2 bytes before
    // them), in exact arithmetic here so that a range that starts before the
    // entries cannot wrap into them.
    int64_t start = static_cast<int64_t>(range_offset >> 1) -
                    4 * static_cast<int64_t>(header_count - 1 - k) - 1;
    if (h.entry_count > 0 &&
        (start < 0 || start + h.entry_count > static_cast<int64_t>(entry_count))) {
      *why = "is damaged: sub-header " + std::to_string(k) +
             " of its format 2 character map points outside the map's glyph entries";
      return false;
    }
    h.range_index = h.entry_count > 0 ? static_cast<uint16_t>(start) : 0;
  }
  slot.glyph_ids.resize(entry_count);
  for (size_t i = 0; i < entry_count; ++i) slot.glyph_ids[i] = cursor_u16(map);
  slot.map_kind = CharMapKind::big5;
  return true;
}

// Format 4 subtable (segment mapping to delta values), with n segments:
//   0        u16  format (4)
//   2        u16  length of the subtable in bytes
//   4        u16  language
//   6        u16  segCountX2 (2n)
//   8        u16  searchRange, entrySelector, rangeShift (not read)
//   14       n * u16 endCode
//   14 + 2n  u16  reservedPad
//   16 + 2n  n * u16 startCode
//   16 + 4n  n * i16 idDelta
//   16 + 6n  n * u16 idRangeOffset: 0, or bytes from this field to the
//            glyph entry for startCode
//   16 + 8n  u16 glyph entries up to the end of the subtable
//
// A code c is mapped by the first segment whose endCode is c or more, when
// its startCode is c or less: to c + idDelta with idRangeOffset 0, else to
// its glyph entry plus idDelta (an entry of 0 stays 0, no glyph), modulo
// 65536. The segments must increase without overlapping, and every glyph
// entry a segment points to must lie among the subtable's glyph entries,
// except in a closing segment of the one code FFFF, whose offset many
// fonts leave unset: that segment is given no glyph. An idRangeOffset of
// FFFF likewise marks a segment without glyphs.

bool read_format4(FontSlot& slot, const Cursor& cmap, size_t sub, std::string* why) {
  const std::string past = "is damaged: its format 4 character map runs past the cmap table";
  Cursor head = cmap;
  cursor_seek(head, sub + 2);
  const uint16_t length = cursor_u16(head);
  if (head.failed || length < 14 || !cursor_fits(cmap, sub, length)) {
    *why = past;
    return false;
  }
  Cursor map = cursor_slice(cmap, sub, length);
  cursor_seek(map, 6);
  const uint16_t seg_count_x2 = cursor_u16(map);
  if (seg_count_x2 == 0 || seg_count_x2 % 2 != 0) {
    *why = "is damaged: its format 4 character map's segment count (segCountX2 " +
           std::to_string(seg_count_x2) + ") is not a positive even number";
    return false;
  }
  const size_t n = seg_count_x2 / 2;
  const size_t entries_at = 16 + 8 * n;
  if (entries_at > length) {
    *why = "is damaged: its format 4 character map is too short for its " + std::to_string(n) +
           " segments";
    return false;
  }
  slot.segments.assign(n, Format4Segment{});
  for (size_t k = 0; k < n; ++k) {
    Format4Segment& s = slot.segments[k];
    cursor_seek(map, 14 + 2 * k);
    s.end_code = cursor_u16(map);
    cursor_seek(map, 16 + 2 * n + 2 * k);
    s.start_code = cursor_u16(map);
    cursor_seek(map, 16 + 4 * n + 2 * k);
    s.id_delta = cursor_u16(map);
    cursor_seek(map, 16 + 6 * n + 2 * k);
    const uint16_t range_offset = cursor_u16(map);
    // The segment's name is made only for a message (a map has thousands).
    const auto segment = [k] {
      return "segment " + std::to_string(k) + " of its format 4 character map";
    };
    if (s.end_code < s.start_code) {
      *why = "is damaged: " + segment() + " ends before it starts (startCode " +
             std::to_string(s.start_code) + ", endCode " + std::to_string(s.end_code) + ")";
      return false;
    }
    if (k > 0 && s.start_code <= slot.segments[k - 1].end_code) {
      *why = "is damaged: " + segment() + " is out of order or overlaps the one before";
      return false;
    }
    if (range_offset == 0) continue;
    if (range_offset == 0xFFFF) {
      s.entry_at = kFormat4NoEntries;
      continue;
    }
    const size_t first = 16 + 6 * n + 2 * k + range_offset;
    const size_t count = static_cast<size_t>(s.end_code - s.start_code) + 1;
    if (first < entries_at || first > length || (length - first) / 2 < count) {
      if (k + 1 == n && s.start_code == 0xFFFF) {
        s.entry_at = kFormat4NoEntries;
        continue;
      }
      *why = "is damaged: " + segment() + " points outside the map's glyph entries";
      return false;
    }
    s.entry_at = static_cast<uint32_t>(first);
  }
  if (map.failed) {  // ruled out above; kept as the last word
    *why = past;
    return false;
  }
  slot.unicode_map =
      TableSlice{static_cast<uint32_t>(slot.cmap.offset + sub), length, true, cmap.data + sub};
  slot.map_kind = CharMapKind::unicode_bmp;
  return true;
}

// Format 12 subtable (segmented coverage), with n groups:
//   0    u16  format (12)
//   2    u16  reserved
//   4    u32  length of the subtable in bytes
//   8    u32  language
//   12   u32  numGroups (n)
//   16   n * 12 groups: +0 u32 startCharCode, +4 u32 endCharCode,
//        +8 u32 startGlyphID (the glyph of startCharCode; the codes after
//        it take the glyphs after it)
// The groups must increase without overlapping, and map to glyphs below
// 65536.

bool read_format12(FontSlot& slot, const Cursor& cmap, size_t sub, std::string* why) {
  Cursor head = cmap;
  cursor_seek(head, sub + 4);
  const uint32_t length = cursor_u32(head);
  cursor_skip(head, 4);
  const uint32_t n = cursor_u32(head);
  if (head.failed || length < 16 || !cursor_fits(cmap, sub, length)) {
    *why = "is damaged: its format 12 character map runs past the cmap table";
    return false;
  }
  if ((length - 16) / 12 < n) {
    *why = "is damaged: its format 12 character map is too short for its " + std::to_string(n) +
           " groups";
    return false;
  }
  Cursor map = cursor_slice(cmap, sub, length);
  cursor_seek(map, 16);
  slot.groups.assign(n, Format12Group{});
  for (size_t k = 0; k < n; ++k) {
    Format12Group& g = slot.groups[k];
    g.start_code = cursor_u32(map);
    g.end_code = cursor_u32(map);
    g.start_glyph = cursor_u32(map);
    // The group's name is made only for a message (a map has thousands).
    const auto group = [k] { return "group " + std::to_string(k) + " of its format 12 character map"; };
    if (g.end_code < g.start_code) {
      *why = "is damaged: " + group() + " ends before it starts";
      return false;
    }
    if (k > 0 && g.start_code <= slot.groups[k - 1].end_code) {
      *why = "is damaged: " + group() + " is out of order or overlaps the one before";
      return false;
    }
    if (g.start_glyph > 0xFFFF || g.end_code - g.start_code > 0xFFFF - g.start_glyph) {
      *why = "is damaged: " + group() + " maps past glyph 65535";
      return false;
    }
  }
  if (map.failed) {  // ruled out above; kept as the last word
    *why = "is damaged: its format 12 character map runs past the cmap table";
    return false;
  }
  slot.unicode_map =
      TableSlice{static_cast<uint32_t>(slot.cmap.offset + sub), length, true, cmap.data + sub};
  slot.map_kind = CharMapKind::unicode_full;
  return true;
}

struct Candidate {
  uint16_t format = 0;
  uint32_t offset = 0;
};

// A code of 0 is a Big5 code without a Unicode character.
bool format4_glyph(const FontSlot& slot, uint32_t code, uint16_t* glyph) {
  if (code == 0 || code > 0xFFFF) return false;
  auto it = std::lower_bound(slot.segments.begin(), slot.segments.end(), code,
                             [](const Format4Segment& s, uint32_t c) { return s.end_code < c; });
  if (it == slot.segments.end() || it->start_code > code) return false;
  uint16_t g;
  if (it->entry_at == kFormat4NoEntries) return false;
  if (it->entry_at == 0) {
    g = static_cast<uint16_t>(code + it->id_delta);
  } else {
    Cursor map = table_cursor(slot, slot.unicode_map);
    cursor_seek(map, it->entry_at + 2 * (code - it->start_code));
    g = cursor_u16(map);
    if (map.failed) return false;  // ruled out at open
    if (g != 0) g = static_cast<uint16_t>(g + it->id_delta);
  }
  if (g == 0) return false;
  *glyph = g;
  return true;
}

bool format12_glyph(const FontSlot& slot, uint32_t code, uint16_t* glyph) {
  if (code == 0) return false;
  auto it = std::lower_bound(slot.groups.begin(), slot.groups.end(), code,
                             [](const Format12Group& g, uint32_t c) { return g.end_code < c; });
  if (it == slot.groups.end() || it->start_code > code) return false;
  const uint32_t g = it->start_glyph + (code - it->start_code);
  if (g == 0) return false;
  *glyph = static_cast<uint16_t>(g);
  return true;
}

}  // namespace

// cmap header:
//   0   u16  version
//   2   u16  numTables
//   4   8 * numTables encoding records: +0 u16 platformID, +2 u16 encodingID,
//       +4 u32 offset of the subtable from the start of cmap
//
// The subtables are tried in this order: the first format 2 subtable of
// platform 3 encoding 4 or platform 1 encoding 2 (a Big5 map), in record
// order; then each format 12
// subtable of platform 3 encoding 10 or platform 0 encoding 4, in record
// order; then each format 4 subtable of platform 3 encoding 1 or platform 0
// encoding 3. The first that passes its checks is taken; one that fails
// them is passed over. When none passes, the font is refused with the fault
// of the first that failed.

bool ttf_read_cmap(FontSlot& slot, std::string* why) {
  clear_maps(slot);
  Cursor cmap = table_cursor(slot, slot.cmap);
  cursor_seek(cmap, 2);
  uint16_t record_count = cursor_u16(cmap);
  if (cmap.failed || !cursor_fits(cmap, 4, 8 * static_cast<size_t>(record_count))) {
    *why = "is damaged: its character map's encoding records run past the cmap table";
    return false;
  }
  std::vector<Candidate> big5, full, bmp;
  for (size_t i = 0; i < record_count; ++i) {
    cursor_seek(cmap, 4 + 8 * i);
    const uint16_t platform = cursor_u16(cmap);
    const uint16_t encoding = cursor_u16(cmap);
    const uint32_t offset = cursor_u32(cmap);
    if (!cursor_fits(cmap, offset, 2)) continue;  // a record we cannot follow
    cursor_seek(cmap, offset);
    const uint16_t format = cursor_u16(cmap);
    auto add = [&](std::vector<Candidate>& list) {
      for (const Candidate& c : list)
        if (c.offset == offset) return;  // two records of one subtable
      list.push_back({format, offset});
    };
    // A format 2 map is a Big5 map only when it says so: GB2312,
    // Shift-JIS, Wansung and Johab maps are of no use for Big5 codes.
    if (format == 2 && big5.empty() &&
        ((platform == 3 && encoding == 4) || (platform == 1 && encoding == 2)))
      add(big5);
    if (format == 12 && ((platform == 3 && encoding == 10) || (platform == 0 && encoding == 4)))
      add(full);
    if (format == 4 && ((platform == 3 && encoding == 1) || (platform == 0 && encoding == 3)))
      add(bmp);
  }
  std::string first_fault;
  for (const std::vector<Candidate>* list : {&big5, &full, &bmp}) {
    for (const Candidate& c : *list) {
      std::string fault;
      bool ok = c.format == 2    ? read_format2(slot, cmap, c.offset, &fault)
                : c.format == 12 ? read_format12(slot, cmap, c.offset, &fault)
                                 : read_format4(slot, cmap, c.offset, &fault);
      if (ok) return true;
      clear_maps(slot);
      if (first_fault.empty()) first_fault = fault;
    }
  }
  *why = !first_fault.empty() ? first_fault
                              : "has no character map KIVO can use (a format 2 Big5 map, or a "
                                "Unicode map in format 4 or 12)";
  return false;
}

bool ttf_lookup_unicode(const FontSlot& slot, uint32_t code_point, uint16_t* glyph) {
  switch (slot.map_kind) {
    case CharMapKind::unicode_bmp:
      return format4_glyph(slot, code_point, glyph);
    case CharMapKind::unicode_full:
      return format12_glyph(slot, code_point, glyph);
    case CharMapKind::big5: {
      // A font with a Big5 map only: through the Big5 code of the code point.
      const uint16_t code = unicode_to_big5(code_point);
      return code != 0 &&
             ttf_lookup(slot, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), glyph);
    }
    case CharMapKind::none:
      return false;
  }
  return false;
}

bool ttf_lookup(const FontSlot& slot, uint8_t lead, uint8_t trail, uint16_t* glyph) {
  switch (slot.map_kind) {
    case CharMapKind::none:
      return false;
    case CharMapKind::unicode_bmp:
    case CharMapKind::unicode_full:
      // The character's own code point first; then the private-use one,
      // where the fonts of the Big5 era keep what Unicode lacked.
      return ttf_lookup_unicode(slot, big5_to_unicode(lead, trail), glyph) ||
             ttf_lookup_unicode(slot, big5_private_use(lead, trail), glyph);
    case CharMapKind::big5:
      break;
  }
  uint16_t key = slot.sub_header_keys[lead];
  // Sub-header 0 maps single bytes: a two-byte code keyed to it has no glyph.
  if (key == 0 || key >= slot.sub_headers.size()) return false;
  const SubHeader& h = slot.sub_headers[key];
  uint16_t d = static_cast<uint16_t>(trail - h.first_code);
  if (d >= h.entry_count) return false;
  size_t index = static_cast<size_t>(h.range_index) + d;
  if (index >= slot.glyph_ids.size()) return false;  // ruled out at open
  uint16_t v = slot.glyph_ids[index];
  if (v == 0) return false;
  *glyph = static_cast<uint16_t>(v + h.id_delta);
  return true;
}
