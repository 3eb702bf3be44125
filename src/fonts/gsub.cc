// GSUB, as far as vertical writing needs it:
//
//   header      u16 major, u16 minor, Offset16 scriptList, featureList,
//               lookupList (from the table's start)
//   ScriptList  u16 count, {Tag, Offset16 script}[count]
//   Script      Offset16 defaultLangSys, u16 count, {Tag, Offset16 langSys}
//   LangSys     Offset16 lookupOrder, u16 requiredFeature (0xFFFF: none),
//               u16 count, u16 featureIndex[count]
//   FeatureList u16 count, {Tag, Offset16 feature}[count]
//   Feature     Offset16 params, u16 count, u16 lookupIndex[count]
//   LookupList  u16 count, Offset16 lookup[count]
//   Lookup      u16 type, u16 flag, u16 count, Offset16 subtable[count]
//   Single (1)  format 1: u16 1, Offset16 coverage, i16 delta
//               format 2: u16 2, Offset16 coverage, u16 count, u16 glyph[count]
//   Extension   u16 1, u16 type, Offset32 subtable (from the extension's start)
//   Coverage    format 1: u16 1, u16 count, u16 glyph[count]
//               format 2: u16 2, u16 count, {u16 first, u16 last, u16 index}[count]
//
// Every offset is checked against the table before it is followed; a
// record that does not fit ends the reading with what was read.
#include "fonts/gsub.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "fonts/fonts.h"
#include "fonts/reader.h"

namespace {

// At most this many lookups of the features are read: a real font has a
// few, and each takes a pass over every glyph.
constexpr size_t kLookupsMax = 32;

using Tag = std::array<char, 4>;

Tag read_tag(Cursor& c) {
  Tag t{};
  for (char& ch : t) ch = static_cast<char>(cursor_u8(c));
  return t;
}

bool tag_is(const Tag& t, const char* tag) {
  return std::memcmp(t.data(), tag, 4) == 0;
}

bool vertical_tag(const Tag& t) {
  return tag_is(t, "vert") || tag_is(t, "vrt2");
}

// The cursor at `offset` from `base` inside the table, or failed.
Cursor at(const Cursor& table, size_t base, size_t offset) {
  Cursor c = table;
  if (!cursor_fits(table, base + offset, 2)) {
    c.failed = true;
    return c;
  }
  cursor_seek(c, base + offset);
  return c;
}

// The features of a LangSys that are vert or vrt2 (indices into the
// feature list), appended.
void langsys_features(const Cursor& table, size_t langsys, size_t feature_list,
                      std::vector<uint16_t>* out, bool* failed) {
  Cursor c = at(table, langsys, 0);
  cursor_skip(c, 2);
  const uint16_t required = cursor_u16(c);
  const uint16_t count = cursor_u16(c);
  std::vector<uint16_t> indices;
  if (required != 0xFFFF) indices.push_back(required);
  for (uint16_t i = 0; i < count && !c.failed; ++i) indices.push_back(cursor_u16(c));
  if (c.failed) {
    *failed = true;
    return;
  }
  Cursor list = at(table, feature_list, 0);
  const uint16_t features = cursor_u16(list);
  for (uint16_t index : indices) {
    if (index >= features) continue;
    Cursor record = at(table, feature_list, 2 + 6u * index);
    if (record.failed || !cursor_fits(record, record.pos, 6)) {
      *failed = true;
      return;
    }
    if (vertical_tag(read_tag(record))) out->push_back(index);
  }
}

// The features to take: those of the Chinese script's language system.
std::vector<uint16_t> chosen_features(const Cursor& table, size_t script_list, size_t feature_list,
                                      bool* failed) {
  std::vector<uint16_t> features;
  Cursor list = at(table, script_list, 0);
  const uint16_t scripts = cursor_u16(list);
  size_t hani = 0, dflt = 0;
  for (uint16_t i = 0; i < scripts && !list.failed; ++i) {
    const Tag tag = read_tag(list);
    const uint16_t offset = cursor_u16(list);
    if (tag_is(tag, "hani") && hani == 0) hani = script_list + offset;
    if (tag_is(tag, "DFLT") && dflt == 0) dflt = script_list + offset;
  }
  if (list.failed) {
    *failed = true;
    return features;
  }
  for (const size_t script : {hani, dflt}) {
    if (script == 0) continue;
    Cursor c = at(table, script, 0);
    const uint16_t default_langsys = cursor_u16(c);
    const uint16_t count = cursor_u16(c);
    size_t langsys = 0;
    for (uint16_t i = 0; i < count && !c.failed && langsys == 0; ++i) {
      const Tag tag = read_tag(c);
      const uint16_t offset = cursor_u16(c);
      if (tag_is(tag, "ZHT ") || tag_is(tag, "ZHH ")) langsys = script + offset;
    }
    if (c.failed) {
      *failed = true;
      return features;
    }
    if (langsys == 0 && default_langsys != 0) langsys = script + default_langsys;
    if (langsys != 0) langsys_features(table, langsys, feature_list, &features, failed);
    if (!features.empty() || *failed) return features;
  }
  // No script says: every vert and vrt2 feature of the table.
  Cursor all = at(table, feature_list, 0);
  const uint16_t count = cursor_u16(all);
  for (uint16_t i = 0; i < count && !all.failed; ++i) {
    const Tag tag = read_tag(all);
    cursor_skip(all, 2);
    if (vertical_tag(tag)) features.push_back(i);
  }
  if (all.failed) *failed = true;
  return features;
}

// The glyphs of a coverage table, in coverage index order.
bool coverage_glyphs(const Cursor& table, size_t coverage, std::vector<uint16_t>* glyphs) {
  Cursor c = at(table, coverage, 0);
  const uint16_t format = cursor_u16(c);
  const uint16_t count = cursor_u16(c);
  if (format == 1) {
    for (uint16_t i = 0; i < count && !c.failed; ++i) glyphs->push_back(cursor_u16(c));
  } else if (format == 2) {
    for (uint16_t i = 0; i < count && !c.failed; ++i) {
      const uint16_t first = cursor_u16(c), last = cursor_u16(c);
      cursor_skip(c, 2);
      if (c.failed || last < first) return false;
      for (uint32_t g = first; g <= last && glyphs->size() < 0x10000; ++g)
        glyphs->push_back(static_cast<uint16_t>(g));
    }
  } else {
    return false;
  }
  return !c.failed;
}

// The substitutions of one single-substitution subtable, into `step`.
bool read_single(const Cursor& table, size_t subtable,
                 std::vector<std::pair<uint16_t, uint16_t>>* step) {
  Cursor c = at(table, subtable, 0);
  const uint16_t format = cursor_u16(c);
  const uint16_t coverage = cursor_u16(c);
  if (c.failed) return false;
  std::vector<uint16_t> glyphs;
  if (!coverage_glyphs(table, subtable + coverage, &glyphs)) return false;
  if (format == 1) {
    const uint16_t delta = cursor_u16(c);
    if (c.failed) return false;
    for (uint16_t g : glyphs) step->emplace_back(g, static_cast<uint16_t>(g + delta));
    return true;
  }
  if (format != 2) return false;
  const uint16_t count = cursor_u16(c);
  for (size_t i = 0; i < glyphs.size() && i < count; ++i) {
    const uint16_t s = cursor_u16(c);
    if (c.failed) return false;
    step->emplace_back(glyphs[i], s);
  }
  return !c.failed;
}

// The substitutions of one lookup (a single substitution, or an
// extension of one); other types give none.
bool read_lookup(const Cursor& table, size_t lookup,
                 std::vector<std::pair<uint16_t, uint16_t>>* step) {
  Cursor c = at(table, lookup, 0);
  const uint16_t type = cursor_u16(c);
  cursor_skip(c, 2);
  const uint16_t count = cursor_u16(c);
  if (c.failed) return false;
  std::vector<bool> covered(0x10000);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t offset = cursor_u16(c);
    if (c.failed) return false;
    size_t subtable = lookup + offset;
    if (type == 7) {
      Cursor e = at(table, subtable, 0);
      const uint16_t format = cursor_u16(e);
      const uint16_t inner = cursor_u16(e);
      const uint32_t to = cursor_u32(e);
      if (e.failed || format != 1) return false;
      if (inner != 1) continue;
      subtable += to;
    } else if (type != 1) {
      return true;
    }
    // The first subtable that covers a glyph substitutes it.
    std::vector<std::pair<uint16_t, uint16_t>> part;
    if (!read_single(table, subtable, &part)) return false;
    for (const auto& p : part) {
      if (covered[p.first]) continue;
      covered[p.first] = true;
      step->push_back(p);
    }
  }
  return true;
}

}  // namespace

VerticalForms ttf_read_vertical_forms(const FontSlot& slot) {
  VerticalForms result;
  // The table's bytes held (read from the file the first time a font is
  // asked for its vertical forms, in pieces or whole).
  const TableSlice gsub = ttf_table(slot, "GSUB");
  if (!gsub.present) return result;
  const Cursor table = table_cursor(slot, gsub);
  Cursor head = table;
  const uint16_t major = cursor_u16(head);
  cursor_skip(head, 2);
  const uint16_t script_list = cursor_u16(head);
  const uint16_t feature_list = cursor_u16(head);
  const uint16_t lookup_list = cursor_u16(head);
  if (head.failed || major != 1) {
    result.damaged = head.failed || major != 1;
    return result;
  }
  bool failed = false;
  const std::vector<uint16_t> features = chosen_features(table, script_list, feature_list, &failed);
  // The lookups of the features, in the order of the lookup list.
  std::vector<uint16_t> lookups;
  for (uint16_t feature : features) {
    Cursor record = at(table, feature_list, 2 + 6u * feature + 4);
    const uint16_t offset = cursor_u16(record);
    Cursor f = at(table, feature_list, offset);
    cursor_skip(f, 2);
    const uint16_t count = cursor_u16(f);
    for (uint16_t i = 0; i < count && !f.failed; ++i) lookups.push_back(cursor_u16(f));
    if (record.failed || f.failed) failed = true;
  }
  std::sort(lookups.begin(), lookups.end());
  lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
  const bool too_many = lookups.size() > kLookupsMax;
  if (too_many) lookups.resize(kLookupsMax);
  Cursor list = at(table, lookup_list, 0);
  const uint16_t lookup_count = cursor_u16(list);
  if (list.failed) failed = true;
  // Each glyph through the lookups in turn.
  std::vector<uint16_t> map(0x10000);
  for (size_t g = 0; g < map.size(); ++g) map[g] = static_cast<uint16_t>(g);
  std::vector<uint16_t> step_map(0x10000);
  for (uint16_t index : lookups) {
    if (failed || index >= lookup_count) continue;
    Cursor record = at(table, lookup_list, 2 + 2u * index);
    const uint16_t offset = cursor_u16(record);
    std::vector<std::pair<uint16_t, uint16_t>> step;
    if (record.failed || !read_lookup(table, lookup_list + offset, &step)) failed = true;
    for (size_t g = 0; g < step_map.size(); ++g) step_map[g] = static_cast<uint16_t>(g);
    for (const auto& p : step) step_map[p.first] = p.second;
    for (uint16_t& m : map) m = step_map[m];
  }
  for (size_t g = 0; g < map.size(); ++g)
    if (map[g] != g) result.forms.emplace_back(static_cast<uint16_t>(g), map[g]);
  result.damaged = failed || too_many;
  return result;
}

bool font_vertical_glyph(Fonts& fonts, int16_t id, const Character& c, uint16_t* glyph) {
  if (!font_is_open(fonts, id)) return false;
  FontSlot& slot = font_slot(fonts, id);
  if (!slot.vertical_read) {
    slot.vertical_forms = ttf_read_vertical_forms(slot).forms;
    slot.vertical_read = true;
  }
  Character form = c;
  form.vertical = true;
  return font_vertical_form_of(fonts, id, form, glyph);
}

bool font_vertical_form_of(const Fonts& fonts, int16_t id, const Character& c, uint16_t* glyph) {
  if (!font_is_open(fonts, id)) return false;
  Character base = c;
  base.vertical = false;
  uint16_t g = 0;
  if (!font_glyph_of(fonts, id, base, &g)) return false;
  const auto& forms = font_slot(fonts, id).vertical_forms;
  const auto found = std::lower_bound(forms.begin(), forms.end(), std::make_pair(g, uint16_t{0}));
  if (found == forms.end() || found->first != g) return false;
  *glyph = found->second;
  return true;
}
