// The font program and its descriptor's facts, read from the tables of the
// face (every read bounds-checked: a table that is absent or too short
// leaves its facts at their defaults).
#include "fonts/program.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fonts/collection.h"
#include "fonts/freetype.h"
#include "fonts/reader.h"

namespace {

constexpr size_t kPostScriptNameMax = 63;
constexpr uint16_t kPostScriptNameId = 6;

bool name_character(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

// Appends the characters a PostScript name may have, up to its length.
void append_name_characters(std::string& name, uint32_t c) {
  if (name_character(c) && name.size() < kPostScriptNameMax) name += static_cast<char>(c);
}

// How much a name record is preferred: Windows, then Macintosh, then
// Unicode; within Windows and Macintosh, US English first.
int record_rank(uint16_t platform, uint16_t language) {
  if (platform == 3) return language == 0x0409 ? 6 : 5;
  if (platform == 1) return language == 0 ? 4 : 3;
  return 2;
}

// name table (see collection.cc): the first record of name id 6 whose
// string lies inside the table, preferring Windows (UTF-16BE) to Macintosh
// (bytes) to Unicode (UTF-16BE) and, within a platform, US English; ""
// when there is none or it holds none of a name's characters.
std::string name_table_postscript_name(const FontSlot& slot) {
  const TableSlice slice = ttf_table(slot, "name");
  if (!slice.present) return "";
  Cursor name = table_cursor(slot, slice);
  cursor_seek(name, 2);
  const uint16_t count = cursor_u16(name);
  const uint16_t storage = cursor_u16(name);
  if (name.failed) return "";
  std::string best;
  int best_rank = 0;
  for (size_t i = 0; i < count && i < kNameRecordsMax; ++i) {
    NameRecord record;
    if (!name_record(name, storage, i, &record)) break;
    const uint16_t platform = record.platform;
    if (record.name_id != kPostScriptNameId || platform > 3 || platform == 2) continue;
    const int rank = record_rank(platform, record.language);
    if (rank <= best_rank) continue;
    Cursor& s = record.text;
    if (s.failed) continue;
    std::string text;
    if (platform == 1) {
      while (s.pos < s.size) append_name_characters(text, cursor_u8(s));
    } else {
      while (s.pos + 1 < s.size) append_name_characters(text, cursor_u16(s));
    }
    if (text.empty()) continue;
    best = text;
    best_rank = rank;
  }
  return best;
}

OutlineKind outline_kind(const FontSlot& slot, std::string* cff_name) {
  if (!slot.freetype) return OutlineKind::truetype;
  if (ttf_find_table(slot, "CFF ").present) {
    const CffTop top = cff_top(slot);
    if (!top.read) return OutlineKind::unknown;
    for (char c : top.name) append_name_characters(*cff_name, static_cast<unsigned char>(c));
    return top.cid ? OutlineKind::cff_cid : OutlineKind::cff;
  }
  return ttf_find_table(slot, "CFF2").present ? OutlineKind::cff2 : OutlineKind::unknown;
}

// The u16 at `at` of the view; false when it does not fit.
bool u16_at(Cursor c, size_t at, uint16_t* v) {
  cursor_seek(c, at);
  const uint16_t read = cursor_u16(c);
  if (c.failed) return false;
  *v = read;
  return true;
}

// maxp's numGlyphs; 0 without a readable maxp.
uint16_t glyph_count(const FontSlot& slot) {
  uint16_t count = 0;
  return u16_at(ttf_table_start(slot, "maxp", 6), 4, &count) ? count : 0;
}

// 50 + (w / 65)² thousandths of the em, in font units.
int16_t stem_width(uint16_t weight_class, uint16_t units_per_em) {
  double w = weight_class;
  if (w >= 1 && w <= 9) w *= 100;
  if (w < 1 || w > 1000) w = 400;
  const double thousandths = 50 + (w / 65) * (w / 65);
  return static_cast<int16_t>(std::lround(thousandths * units_per_em / 1000));
}

}  // namespace

// head: 18 u16 unitsPerEm, 36..42 i16 xMin yMin xMax yMax, 44 u16 macStyle
//       (bit 1 italic)
// maxp: 4 u16 numGlyphs
// hhea: 4 i16 ascender, 6 i16 descender, 34 u16 numberOfHMetrics
// OS/2: 0 u16 version, 4 u16 usWeightClass, 32 u8 panose bFamilyType, 33 u8
//       panose bSerifStyle, 62 u16 fsSelection (bit 0 italic), 68 i16
//       sTypoAscender, 70 i16 sTypoDescender, 88 i16 sCapHeight (version 2 on)
// post: 4 Fixed italicAngle, 12 u32 isFixedPitch
bool slot_program(const FontSlot& slot, FontProgram* out) {
  if (!slot.file) return false;
  FontProgram p;
  if (slot.file->whole) {
    p.data = slot.file->whole.get();
    p.size = static_cast<size_t>(slot.file->size);
  }
  p.face = slot.face;
  for (const DirectoryEntry& e : ttf_directory(slot))
    p.tables.push_back(ProgramTable{e.tag, e.slice.offset, e.slice.length});
  p.slot = &slot;
  std::string cff_name;
  p.kind = outline_kind(slot, &cff_name);

  const Cursor head = table_cursor(slot, slot.head);
  uint16_t em = 0, mac_style = 0;
  if (u16_at(head, 18, &em) && em != 0) p.units_per_em = em;
  Cursor box = head;
  cursor_seek(box, 36);
  const int16_t box_x_min = cursor_i16(box), box_y_min = cursor_i16(box);
  const int16_t box_x_max = cursor_i16(box), box_y_max = cursor_i16(box);
  if (!box.failed) {
    p.x_min = box_x_min;
    p.y_min = box_y_min;
    p.x_max = box_x_max;
    p.y_max = box_y_max;
  }
  p.italic = u16_at(head, 44, &mac_style) && (mac_style & 0x0002) != 0;
  p.glyph_count = glyph_count(slot);

  p.postscript_name = name_table_postscript_name(slot);
  if (p.postscript_name.empty()) p.postscript_name = cff_name;
  if (p.postscript_name.empty()) p.postscript_name = "KIVOFont";

  int16_t ascent = p.y_max, descent = p.y_min;
  const Cursor hhea = table_cursor(slot, slot.hhea);
  uint16_t a = 0, d = 0;
  if (slot.hhea.present && u16_at(hhea, 4, &a) && u16_at(hhea, 6, &d) && (a != 0 || d != 0)) {
    ascent = static_cast<int16_t>(a);
    descent = static_cast<int16_t>(d);
  }
  uint16_t weight = 0, cap = 0;
  if (slot.os2.present) {
    const Cursor os2 = table_cursor(slot, slot.os2);
    uint16_t version = 0, panose = 0, selection = 0;
    u16_at(os2, 0, &version);
    u16_at(os2, 4, &weight);
    // bFamilyType, then bSerifStyle.
    p.serif = u16_at(os2, 32, &panose) && panose >> 8 == 2 && (panose & 0xFF) >= 2 &&
              (panose & 0xFF) <= 10;
    if (u16_at(os2, 62, &selection) && (selection & 0x0001) != 0) p.italic = true;
    if (u16_at(os2, 68, &a) && u16_at(os2, 70, &d) && (a != 0 || d != 0)) {
      ascent = static_cast<int16_t>(a);
      descent = static_cast<int16_t>(d);
    }
    if (version < 2 || !u16_at(os2, 88, &cap) || static_cast<int16_t>(cap) <= 0) cap = 0;
  }
  p.ascent = ascent;
  p.descent = descent;
  p.cap_height = cap != 0 ? static_cast<int16_t>(cap) : ascent;
  p.stem_v = stem_width(weight, p.units_per_em);

  Cursor post = ttf_table_start(slot, "post", 16);
  cursor_seek(post, 4);
  const int32_t angle = static_cast<int32_t>(cursor_u32(post));
  cursor_seek(post, 12);
  const uint32_t fixed = cursor_u32(post);
  if (!post.failed) {
    p.italic_angle = angle / 65536.0;
    p.fixed_pitch = fixed != 0;
  }
  *out = p;
  return true;
}

uint16_t slot_glyph_advance(const FontSlot& slot, uint16_t glyph) {
  if (!slot.file || !slot.hhea.present || !slot.hmtx.present) return 0;
  uint16_t long_metrics = 0, advance = 0;
  if (glyph >= glyph_count(slot) || !u16_at(table_cursor(slot, slot.hhea), 34, &long_metrics) ||
      long_metrics == 0)
    return 0;
  const size_t entry = glyph < long_metrics ? glyph : long_metrics - 1;
  return u16_at(table_cursor(slot, slot.hmtx), 4 * entry, &advance) ? advance : 0;
}

bool slot_glyph_cid(const FontSlot& slot, uint16_t glyph, uint16_t* cid) {
  if (!slot.file) return false;
  if (ft_cid_keyed(slot)) return ft_glyph_cid(slot, glyph, cid);
  if (glyph >= glyph_count(slot)) return false;
  *cid = glyph;
  return true;
}

bool font_program(const Fonts& fonts, int16_t id, FontProgram* out) {
  if (!font_is_open(fonts, id)) return false;
  if (!slot_program(font_slot(fonts, id), out)) return false;
  out->symbolic = true;
  return true;
}

uint16_t font_glyph_advance(const Fonts& fonts, int16_t id, uint16_t glyph) {
  return font_is_open(fonts, id) ? slot_glyph_advance(font_slot(fonts, id), glyph) : 0;
}

bool font_glyph_cid(const Fonts& fonts, int16_t id, uint16_t glyph, uint16_t* cid) {
  return font_is_open(fonts, id) && slot_glyph_cid(font_slot(fonts, id), glyph, cid);
}

namespace {

constexpr uint32_t tag_of(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
}

// A run of a table's bytes to read, from its start.
struct Span {
  uint64_t start = 0, end = 0;
};

// Reads the spans of the table at `table` into `into` (the table's bytes),
// those that lie close together as one read.
bool read_spans(const FontSlot& slot, uint64_t table, std::vector<Span>& spans, uint8_t* into,
                std::string* why) {
  // Bytes between two spans up to this many are read with them: fewer
  // reads, the same pages.
  constexpr uint64_t kGap = 4096;
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  for (size_t i = 0; i < spans.size();) {
    Span run = spans[i++];
    while (i < spans.size() && spans[i].start <= run.end + kGap)
      run.end = std::max(run.end, spans[i++].end);
    if (run.end > run.start &&
        !font_read_into(slot, table + run.start, run.end - run.start, into + run.start, why))
      return false;
  }
  return true;
}

// glyf: the data of the glyphs and their components (added to them), each
// where loca puts it. The glyphs are read, then their components, found
// in what was read, at every level of nesting.
bool read_glyf(const FontSlot& slot, const TableSlice& glyf, std::vector<uint16_t>& glyphs,
               uint8_t* into, std::string* why) {
  std::vector<bool> listed(65536, false);
  std::vector<uint16_t> pending;
  for (uint16_t g : glyphs) {
    if (listed[g]) continue;
    listed[g] = true;
    pending.push_back(g);
  }
  std::vector<uint16_t> components;
  while (!pending.empty()) {
    std::vector<Span> spans;
    for (uint16_t g : pending) {
      uint32_t start = 0, end = 0;
      if (ttf_glyph_range(slot, g, &start, &end)) spans.push_back(Span{start, end});
    }
    if (!read_spans(slot, glyf.offset, spans, into, why)) return false;
    components.clear();
    for (const Span& span : spans)
      ttf_glyph_components(cursor_over(into + span.start, span.end - span.start), components);
    pending.clear();
    for (uint16_t c : components) {
      if (listed[c]) continue;
      listed[c] = true;
      pending.push_back(c);
      glyphs.push_back(c);
    }
  }
  return true;
}

// A CID-keyed CFF: all of it but the charstrings of glyphs not asked for.
// The CharStrings INDEX (at the top dict's offset): u16 count, u8 offSize,
// (count + 1) offsets from the byte before its data; its data is the bulk
// of the table. Where the INDEX does not hold together, the table is read
// whole, for HarfBuzz to judge.
bool read_cid_cff(const FontSlot& slot, const TableSlice& cff, const std::vector<uint16_t>& glyphs,
                  uint8_t* into, std::string* why) {
  const CffTop top = cff_top(slot);
  const uint64_t at = top.charstrings;
  std::vector<Span> whole = {Span{0, cff.length}};
  if (!top.read || at == 0 || at + 3 > cff.length)
    return read_spans(slot, cff.offset, whole, into, why);
  if (!font_read_into(slot, cff.offset + at, 3, into + at, why)) return false;
  const uint32_t count = static_cast<uint32_t>(into[at]) << 8 | into[at + 1];
  const uint8_t size = into[at + 2];
  const uint64_t base = at + 2 + (uint64_t{count} + 1) * size;  // the byte before the data
  if (count == 0 || size < 1 || size > 4 || base >= cff.length)
    return read_spans(slot, cff.offset, whole, into, why);
  // Everything up to the data, the offsets with it.
  std::vector<Span> before = {Span{0, base + 1}};
  if (!read_spans(slot, cff.offset, before, into, why)) return false;
  auto offset = [&](uint32_t i) {
    uint64_t v = 0;
    for (uint8_t k = 0; k < size; ++k) v = v << 8 | into[at + 3 + uint64_t{i} * size + k];
    return v;
  };
  const uint64_t data_end = base + offset(count);
  if (offset(0) != 1 || data_end > cff.length || data_end <= base)
    return read_spans(slot, cff.offset, whole, into, why);
  std::vector<Span> spans = {Span{data_end, cff.length}};
  for (uint16_t g : glyphs) {
    if (g >= count) continue;
    const uint64_t start = offset(g), end = offset(g + 1u);
    if (start >= 1 && start <= end && base + end <= data_end)
      spans.push_back(Span{base + start, base + end});
  }
  return read_spans(slot, cff.offset, spans, into, why);
}

}  // namespace

bool font_program_table(const FontProgram& p, uint32_t tag, std::vector<uint16_t>& glyphs,
                        uint8_t* into, size_t length, std::string* why) {
  if (p.slot == nullptr || !p.slot->file) {
    *why = "the font is not open";
    return false;
  }
  const FontSlot& slot = *p.slot;
  const auto found =
      std::lower_bound(p.tables.begin(), p.tables.end(), tag,
                       [](const ProgramTable& t, uint32_t wanted) { return t.tag < wanted; });
  if (found == p.tables.end() || found->tag != tag || found->length != length) {
    *why = "the face has no such table";
    return false;
  }
  const TableSlice table{found->offset, found->length, true};
  // .notdef is in every subset.
  if (std::find(glyphs.begin(), glyphs.end(), 0) == glyphs.end() &&
      (tag == tag_of("glyf") || tag == tag_of("CFF ")))
    glyphs.push_back(0);
  if (tag == tag_of("glyf") && p.kind == OutlineKind::truetype)
    return read_glyf(slot, table, glyphs, into, why);
  if (tag == tag_of("CFF ") && p.kind == OutlineKind::cff_cid)
    return read_cid_cff(slot, table, glyphs, into, why);
  if (tag == tag_of("CFF ")) {
    const Cursor held = font_hold(slot, table.offset, table.length);
    if (held.failed) {
      *why = kShorterSinceOpened;
      return false;
    }
    std::memcpy(into, held.data, held.size);
    // Every glyph's charstring is there.
    for (uint32_t g = 0; g < p.glyph_count; ++g) glyphs.push_back(static_cast<uint16_t>(g));
    return true;
  }
  return font_read_into(slot, table.offset, table.length, into, why);
}
