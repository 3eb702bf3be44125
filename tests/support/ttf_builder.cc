/*
 * Turns a description of a font into the bytes of a TrueType file or a collection, and can find a
 * table in the result again. build_tables encodes the glyphs first, since loca, the font box and
 * the metrics come from them, and then applies the caller's replaced, added and omitted tables.
 * build_ttf and build_ttc put directories in front of those tables and pad them to four bytes.
 * Values are appended high byte first through the ttf_put functions. Many derived fields give way
 * to a value set in the description, so a test can build a font whose parts disagree.
 */
#include "support/ttf_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

namespace {

constexpr uint32_t kSfntVersion = 0x00010000;
constexpr uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr uint32_t kChecksumTarget = 0xB1B0AFBA;
// Bounds the descent through components in box_of and stats_of, so a glyph that refers to itself,
// directly or through others, stops with no box or zero counts instead of recursing forever.
constexpr int kMaxGlyphDepth = 32;

// Simple glyph flags.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
// The two "same" bits have two meanings. With the short bit set they give the sign, set for plus;
// without it they say that the coordinate is unchanged and has no bytes.
constexpr uint8_t kXSame = 0x10;
constexpr uint8_t kYSame = 0x20;

// Composite glyph flags.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kArgsAreXy = 0x0002;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXyScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;
constexpr uint16_t kHaveInstructions = 0x0100;

void pad4(std::string& s) {
  while (s.size() % 4 != 0) s.push_back('\0');
}

// Table tags are exactly four bytes: a longer one is cut and a shorter one filled with spaces, so
// "cvt" becomes "cvt ".
std::string tag4(std::string_view tag) {
  std::string t(tag.substr(0, 4));
  while (t.size() < 4) t.push_back(' ');
  return t;
}

// Grows a box point by point. The first point sets all four sides; starting from the zeros instead
// would stretch a glyph lying at 100..800 back to 0.
struct BoxAcc {
  bool any = false;
  int32_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;

  void add(int32_t x, int32_t y) {
    if (!any) {
      x_min = x_max = x;
      y_min = y_max = y;
      any = true;
      return;
    }
    x_min = std::min(x_min, x);
    y_min = std::min(y_min, y);
    x_max = std::max(x_max, x);
    y_max = std::max(y_max, y);
  }
  // Two opposite corners are enough, as the sides are parallel to the axes.
  void add(const TtfBox& b) {
    add(b.x_min, b.y_min);
    add(b.x_max, b.y_max);
  }
  std::optional<TtfBox> get() const {
    if (!any) return std::nullopt;
    // The sums are kept in 32 bits because a component's offset can carry a point outside the
    // 16-bit range of the file; 40000 is stored as 32767.
    auto clamp = [](int32_t v) {
      return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    };
    return TtfBox{clamp(x_min), clamp(y_min), clamp(x_max), clamp(y_max)};
  }
};

// Components win over contours: a glyph that has both is measured, counted and encoded as a
// composite, and its contours are ignored.
bool is_composite(const TtfGlyph& g) {
  return !g.components.empty();
}

// An empty glyph is encoded as no bytes at all. In raw mode the raw bytes alone decide, whatever
// contours or components are also set.
bool is_empty(const TtfGlyph& g) {
  if (g.use_raw) return g.raw.empty();
  return g.components.empty() && g.contours.empty();
}

// Header box of a glyph, or nothing for a glyph without points.
std::optional<TtfBox> box_of(const std::vector<TtfGlyph>& glyphs, size_t index, int depth) {
  // A missing or too deeply nested component yields nothing, and the glyph that uses it is boxed
  // from its other components.
  if (index >= glyphs.size() || depth > kMaxGlyphDepth) return std::nullopt;
  const TtfGlyph& g = glyphs[index];
  // A box set by hand comes before the raw bytes and before anything computed, and it also counts
  // when this glyph is a component of another.
  if (g.box) return g.box;
  if (g.use_raw) {
    // A glyph header is the contour count followed by the four sides, two bytes each, so the box
    // is read from bytes 2 to 9 and needs ten bytes to be there.
    if (g.raw.size() < 10) return std::nullopt;
    auto at = [&](size_t i) {
      return static_cast<int16_t>(static_cast<uint16_t>(g.raw[i] << 8 | g.raw[i + 1]));
    };
    return TtfBox{at(2), at(4), at(6), at(8)};
  }
  BoxAcc acc;
  if (is_composite(g)) {
    for (const TtfComponent& c : g.components) {
      std::optional<TtfBox> child = box_of(glyphs, c.glyph, depth + 1);
      if (!child) continue;
      double a = 1, b = 0, cc = 0, d = 1;  // x' = a*x + cc*y, y' = b*x + d*y
      switch (c.scale_kind) {
        case TtfScaleKind::none:
          break;
        case TtfScaleKind::uniform:
          // The scale is rounded as the file will store it, so that the box fits what a reader
          // computes: 0.3 becomes 4915/16384, about 0.29999.
          a = d = ttf_f2dot14(c.scale_x) / 16384.0;
          break;
        case TtfScaleKind::x_and_y:
          a = ttf_f2dot14(c.scale_x) / 16384.0;
          d = ttf_f2dot14(c.scale_y) / 16384.0;
          break;
        case TtfScaleKind::two_by_two:
          a = ttf_f2dot14(c.scale_x) / 16384.0;
          b = ttf_f2dot14(c.scale01) / 16384.0;
          cc = ttf_f2dot14(c.scale10) / 16384.0;
          d = ttf_f2dot14(c.scale_y) / 16384.0;
          break;
      }
      // When the arguments are point numbers, dx and dy are not distances, so the component is
      // boxed without a shift.
      int32_t ox = c.args_are_xy ? c.dx : 0;
      int32_t oy = c.args_are_xy ? c.dy : 0;
      const int16_t xs[2] = {child->x_min, child->x_max};
      const int16_t ys[2] = {child->y_min, child->y_max};
      // All four corners are transformed, because a turn or a negative scale can make any of them
      // the extreme one. With a = d = 0, b = 1 and cc = -1, the box 0..10 by 0..20 becomes -20..0
      // by 0..10.
      for (int16_t x : xs) {
        for (int16_t y : ys) {
          double tx = a * x + cc * y + ox;
          double ty = b * x + d * y + oy;
          // Rounding both down and up widens the box to whole units around the corner: 10.5 adds
          // 10 and 11.
          acc.add(static_cast<int32_t>(std::floor(tx)), static_cast<int32_t>(std::floor(ty)));
          acc.add(static_cast<int32_t>(std::ceil(tx)), static_cast<int32_t>(std::ceil(ty)));
        }
      }
    }
    return acc.get();
  }
  for (const auto& contour : g.contours) {
    for (const TtfPoint& p : contour) acc.add(p.x, p.y);
  }
  return acc.get();
}

struct GlyphStats {
  uint32_t points = 0;
  uint32_t contours = 0;
  uint32_t depth = 0;  // 0 for a simple glyph
};

// Points and contours of the simple glyphs a glyph is made of.
GlyphStats stats_of(const std::vector<TtfGlyph>& glyphs, size_t index, int depth) {
  GlyphStats s;
  if (index >= glyphs.size() || depth > kMaxGlyphDepth) return s;
  const TtfGlyph& g = glyphs[index];
  // Raw bytes are not parsed for counts, so a raw glyph adds nothing to the composites that use
  // it.
  if (g.use_raw) return s;
  if (is_composite(g)) {
    // The depth is one more than that of the deepest component: 1 for a composite of simple
    // glyphs, 2 when one of its parts is itself such a composite.
    uint32_t child_depth = 0;
    for (const TtfComponent& c : g.components) {
      GlyphStats cs = stats_of(glyphs, c.glyph, depth + 1);
      s.points += cs.points;
      s.contours += cs.contours;
      child_depth = std::max(child_depth, cs.depth);
    }
    s.depth = child_depth + 1;
    return s;
  }
  s.contours = static_cast<uint32_t>(g.contours.size());
  for (const auto& contour : g.contours) s.points += static_cast<uint32_t>(contour.size());
  return s;
}

// Holds a count at the largest value of its field instead of letting it wrap: 70000 gives 65535,
// where a plain cast would give 4464.
uint16_t to_u16(uint32_t v) {
  return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF));
}

// Appends the UTF-16BE form of UTF-8 text; bad sequences become U+FFFD.
std::string utf16be_from_utf8(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    // This value stands when the byte fits no lead pattern, such as a stray 0x80; `extra` then
    // stays 0 and one byte is consumed.
    uint32_t cp = 0xFFFD;
    size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    }
    ++i;
    bool ok = c < 0x80 || extra > 0;
    for (size_t k = 0; k < extra && ok; ++k) {
      // The byte that breaks a sequence is not consumed, so decoding resumes with it: C3 41 gives
      // U+FFFD and then "A".
      if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = cp << 6 | (static_cast<uint8_t>(text[i]) & 0x3F);
      ++i;
    }
    if (!ok || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // Codes above U+FFFF become a surrogate pair, ten bits in each half. U+1F600 leaves 0xF600,
      // whose upper bits 0x3D give D83D and lower bits 0x200 give DE00.
      cp -= 0x10000;
      ttf_put_u16(out, static_cast<uint16_t>(0xD800 | cp >> 10));
      ttf_put_u16(out, static_cast<uint16_t>(0xDC00 | (cp & 0x3FF)));
    } else {
      ttf_put_u16(out, static_cast<uint16_t>(cp));
    }
  }
  return out;
}

// The field order is fixed: checkSumAdjustment must stay at byte 8, where build_ttf writes over
// it. The table is 54 bytes long.
std::string build_head(const TtfFont& font, const TtfBox& box) {
  std::string t;
  ttf_put_u32(t, 0x00010000);  // version
  ttf_put_u32(t, 0x00010000);  // fontRevision
  ttf_put_u32(t, 0);           // checkSumAdjustment, filled in later
  ttf_put_u32(t, kHeadMagic);
  ttf_put_u16(t, font.head_flags);
  ttf_put_u16(t, font.units_per_em);
  for (int i = 0; i < 4; ++i) ttf_put_u32(t, 0);  // created, modified
  ttf_put_i16(t, box.x_min);
  ttf_put_i16(t, box.y_min);
  ttf_put_i16(t, box.x_max);
  ttf_put_i16(t, box.y_max);
  ttf_put_u16(t, font.mac_style);
  ttf_put_u16(t, 8);  // lowestRecPPEM
  ttf_put_i16(t, 2);  // fontDirectionHint
  ttf_put_i16(t, font.index_to_loc_format);
  ttf_put_i16(t, 0);  // glyphDataFormat
  return t;
}

std::string build_maxp(const TtfFont& font, const std::vector<TtfGlyph>& glyphs) {
  uint32_t max_points = 0, max_contours = 0, max_comp_points = 0, max_comp_contours = 0;
  uint32_t max_instructions = 0, max_components = 0, max_depth = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TtfGlyph& g = glyphs[i];
    // A raw glyph is left out of every maximum, as its contents are not known here.
    if (g.use_raw) continue;
    GlyphStats s = stats_of(glyphs, i, 0);
    // The format keeps the limits of simple and composite glyphs apart. A composite's points are
    // those of all its parts, counted again for each use of the same part.
    if (is_composite(g)) {
      max_comp_points = std::max(max_comp_points, s.points);
      max_comp_contours = std::max(max_comp_contours, s.contours);
      max_components = std::max(max_components, static_cast<uint32_t>(g.components.size()));
      max_depth = std::max(max_depth, s.depth);
    } else {
      max_points = std::max(max_points, s.points);
      max_contours = std::max(max_contours, s.contours);
    }
    max_instructions = std::max(max_instructions, static_cast<uint32_t>(g.instructions.size()));
  }
  std::string t;
  ttf_put_u32(t, 0x00010000);
  // The override changes this field alone; loca and hmtx still cover the real glyphs, so the
  // tables can be made to disagree.
  ttf_put_u16(t, font.maxp_num_glyphs.value_or(to_u16(static_cast<uint32_t>(glyphs.size()))));
  ttf_put_u16(t, to_u16(max_points));
  ttf_put_u16(t, to_u16(max_contours));
  ttf_put_u16(t, to_u16(max_comp_points));
  ttf_put_u16(t, to_u16(max_comp_contours));
  ttf_put_u16(t, 2);  // maxZones
  ttf_put_u16(t, 0);  // maxTwilightPoints
  ttf_put_u16(t, 0);  // maxStorage
  ttf_put_u16(t, 0);  // maxFunctionDefs
  ttf_put_u16(t, 0);  // maxInstructionDefs
  ttf_put_u16(t, 0);  // maxStackElements
  ttf_put_u16(t, to_u16(max_instructions));
  ttf_put_u16(t, to_u16(max_components));
  ttf_put_u16(t, to_u16(max_depth));
  return t;
}

// hhea and hmtx, one long metric per glyph.
std::pair<std::string, std::string> build_metrics(const TtfFont& font,
                                                  const std::vector<TtfGlyph>& glyphs,
                                                  const TtfBox& font_box) {
  std::string hmtx;
  int32_t adv_max = 0;
  BoxAcc ext;  // x: min lsb / max extent; y: min rsb
  for (size_t i = 0; i < glyphs.size(); ++i) {
    uint16_t adv = glyphs[i].advance.value_or(font.units_per_em);
    // An empty glyph gives no box here even when one was set by hand, so it stays out of the
    // extremes below.
    std::optional<TtfBox> b = is_empty(glyphs[i]) ? std::nullopt : box_of(glyphs, i, 0);
    // Without a bearing of its own, a glyph starts where its box does, or at 0 if it has no box.
    int16_t lsb = glyphs[i].lsb.value_or(b ? b->x_min : 0);
    ttf_put_u16(hmtx, adv);
    ttf_put_i16(hmtx, lsb);
    adv_max = std::max<int32_t>(adv_max, adv);
    if (b) {
      int32_t width = b->x_max - b->x_min;
      // One accumulator collects three extremes: its x side sees the left bearing and the right
      // extent, its y side the right bearing. An advance of 1000, a bearing of 100 and a box 700
      // wide add (100, 200) and (800, 200).
      ext.add(lsb, adv - lsb - width);
      ext.add(lsb + width, adv - lsb - width);
    }
  }
  auto clamp = [](int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
  };
  std::string hhea;
  ttf_put_u32(hhea, 0x00010000);
  // Line heights not set by hand follow the font box.
  ttf_put_i16(hhea, font.ascender.value_or(font_box.y_max));
  ttf_put_i16(hhea, font.descender.value_or(font_box.y_min));
  ttf_put_i16(hhea, 0);  // lineGap
  ttf_put_u16(hhea, to_u16(static_cast<uint32_t>(adv_max)));
  ttf_put_i16(hhea, clamp(ext.x_min));  // minLeftSideBearing
  ttf_put_i16(hhea, clamp(ext.y_min));  // minRightSideBearing
  ttf_put_i16(hhea, clamp(ext.x_max));  // xMaxExtent
  ttf_put_i16(hhea, 1);                 // caretSlopeRise
  ttf_put_i16(hhea, 0);                 // caretSlopeRun
  ttf_put_i16(hhea, 0);                 // caretOffset
  for (int i = 0; i < 4; ++i) ttf_put_i16(hhea, 0);
  ttf_put_i16(hhea, 0);  // metricDataFormat
  // The number of long metrics equals the number of glyphs, so hmtx needs no trailing list of bare
  // bearings.
  ttf_put_u16(hhea, to_u16(static_cast<uint32_t>(glyphs.size())));
  return {hhea, hmtx};
}

std::string build_name(const TtfFont& font) {
  std::vector<TtfNameRecord> recs;
  const std::pair<uint16_t, const std::string*> names[] = {
      {1, &font.family_name},
      {2, &font.subfamily_name},
      {4, &font.full_name},
      {6, &font.postscript_name},
  };
  for (const auto& [id, text] : names) {
    // An empty name makes no record, which is how a font without, say, a full name is described.
    if (text->empty()) continue;
    // Platform 3, encoding 1 is Windows Unicode, whose strings are UTF-16BE. The Macintosh record
    // below takes the bytes as they were given, without conversion.
    recs.push_back({3, 1, font.name_language, id, utf16be_from_utf8(*text)});
    if (font.mac_names) recs.push_back({1, 0, 0, id, *text});
  }
  recs.insert(recs.end(), font.extra_names.begin(), font.extra_names.end());
  // The format wants name records in this order. A stable sort keeps records with equal keys in
  // the order they were added, so an extra name follows a built one with the same key.
  std::stable_sort(recs.begin(), recs.end(), [](const TtfNameRecord& a, const TtfNameRecord& b) {
    return std::tie(a.platform_id, a.encoding_id, a.language_id, a.name_id) <
           std::tie(b.platform_id, b.encoding_id, b.language_id, b.name_id);
  });
  std::string t, strings;
  ttf_put_u16(t, 0);  // format
  ttf_put_u16(t, to_u16(static_cast<uint32_t>(recs.size())));
  // The strings start after the 6-byte header and the 12-byte records: at 54 for four records.
  // Each record's own offset counts from there, not from the start of the table.
  ttf_put_u16(t, to_u16(static_cast<uint32_t>(6 + 12 * recs.size())));
  for (const TtfNameRecord& r : recs) {
    ttf_put_u16(t, r.platform_id);
    ttf_put_u16(t, r.encoding_id);
    ttf_put_u16(t, r.language_id);
    ttf_put_u16(t, r.name_id);
    ttf_put_u16(t, to_u16(static_cast<uint32_t>(r.bytes.size())));
    ttf_put_u16(t, to_u16(static_cast<uint32_t>(strings.size())));
    strings += r.bytes;
  }
  return t + strings;
}

std::string build_cmap_table(const TtfFont& font) {
  std::vector<std::pair<TtfCmapKind, TtfCmapEntry>> all;
  if (font.write_format2) {
    // Raw contents, when given, are used instead of the Big5 map, so a test can set sub-headers
    // that the map would not produce.
    std::string bytes = encode_format2(
        font.format2_raw ? *font.format2_raw : format2_from_big5(font.big5, font.format2_id_delta));
    all.push_back(
        {TtfCmapKind::format2, {font.format2_platform, font.format2_encoding, std::move(bytes)}});
  }
  if (font.write_format4) {
    all.push_back({TtfCmapKind::format4, {3, 1, build_cmap_format4(font.unicode)}});
  }
  if (font.write_format12) {
    all.push_back({TtfCmapKind::format12, {3, 10, build_cmap_format12(font.unicode)}});
  }
  for (const TtfCmapEntry& e : font.cmap_extra) all.push_back({TtfCmapKind::extra, e});

  std::vector<TtfCmapEntry> ordered;
  // With no order asked for, the subtables are sorted by platform and encoding as the format
  // requires; (3, 1) comes before (3, 10).
  if (font.cmap_order.empty()) {
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return std::tie(a.second.platform_id, a.second.encoding_id) <
             std::tie(b.second.platform_id, b.second.encoding_id);
    });
    for (auto& [kind, entry] : all) ordered.push_back(std::move(entry));
  } else {
    std::vector<bool> used(all.size(), false);
    std::vector<TtfCmapKind> order = font.cmap_order;
    // Every kind is added after the requested ones, so a subtable whose kind was not listed is
    // still written, at the end. The `used` marks keep a kind named twice from being written
    // twice.
    for (TtfCmapKind k :
         {TtfCmapKind::format2, TtfCmapKind::format4, TtfCmapKind::format12, TtfCmapKind::extra}) {
      order.push_back(k);
    }
    for (TtfCmapKind k : order) {
      for (size_t i = 0; i < all.size(); ++i) {
        if (used[i] || all[i].first != k) continue;
        used[i] = true;
        ordered.push_back(all[i].second);
      }
    }
  }
  return build_cmap(ordered);
}

struct DirEntry {
  std::string tag;
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// An offset table followed by its table records.
std::string encode_directory(const std::vector<DirEntry>& entries) {
  uint16_t n = static_cast<uint16_t>(entries.size());
  // The search fields use the largest power of two not above the table count. Ten tables give 8
  // and 3, so searchRange is 128 and rangeShift is 160 - 128 = 32.
  uint16_t pow2 = 1, log2 = 0;
  while (n > 0 && pow2 * 2 <= n) {
    pow2 *= 2;
    ++log2;
  }
  // With no tables both range fields must come out 0; a power of 1 would make the second one wrap
  // below zero.
  if (n == 0) pow2 = 0;
  std::string d;
  ttf_put_u32(d, kSfntVersion);
  ttf_put_u16(d, n);
  ttf_put_u16(d, static_cast<uint16_t>(pow2 * 16));
  ttf_put_u16(d, log2);
  ttf_put_u16(d, static_cast<uint16_t>(n * 16 - pow2 * 16));
  // Records keep the order they are given in. The callers walk a map, which gives the ascending
  // tags that a binary search needs.
  for (const DirEntry& e : entries) {
    d += tag4(e.tag);
    ttf_put_u32(d, e.checksum);
    ttf_put_u32(d, e.offset);
    ttf_put_u32(d, e.length);
  }
  return d;
}

// The tables of one face, sorted by tag, with a flag telling whether head
// is the built one (and so may receive a checkSumAdjustment).
std::pair<std::map<std::string, std::string>, bool> face_tables(const TtfFont& font) {
  std::map<std::string, std::string> tables = build_tables(font);
  // A head supplied by the caller keeps its bytes untouched, and an omitted one has nothing to
  // patch. The adjustment takes up bytes 8 to 11, hence the least size of 12.
  bool own_head = tables.count("head") > 0 && font.replace_tables.count("head") == 0 &&
                  font.extra_tables.count("head") == 0 && tables["head"].size() >= 12;
  return {std::move(tables), own_head};
}

}  // namespace

void ttf_put_u8(std::string& out, uint8_t v) {
  out.push_back(static_cast<char>(v));
}

// Shifting makes the order the same on any host: 0x1234 is stored as 12 34.
void ttf_put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

void ttf_put_i16(std::string& out, int16_t v) {
  ttf_put_u16(out, static_cast<uint16_t>(v));
}

void ttf_put_u32(std::string& out, uint32_t v) {
  ttf_put_u16(out, static_cast<uint16_t>(v >> 16));
  ttf_put_u16(out, static_cast<uint16_t>(v & 0xFFFF));
}

// Reading past the end gives 0 instead of failing, so a caller cannot tell a cut file from a
// stored zero.
uint16_t ttf_get_u16(std::string_view bytes, size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) << 8 |
                               static_cast<uint8_t>(bytes[offset + 1]));
}

// The halves are read separately: if just the first two bytes are there, they still form the upper
// half and the lower half is 0.
uint32_t ttf_get_u32(std::string_view bytes, size_t offset) {
  return static_cast<uint32_t>(ttf_get_u16(bytes, offset)) << 16 | ttf_get_u16(bytes, offset + 2);
}

// A signed number with 14 fraction bits: 1.0 is 16384 and -2.0 is -32768. The range ends just
// below 2, so 2.0 is held at 32767.
int16_t ttf_f2dot14(double v) {
  double r = std::round(v * 16384.0);
  return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

// Adds big-endian words modulo 2^32. A short last word is filled with zeros, so the sum is the
// same before and after pad4: "ABCDE" is 0x41424344 + 0x45000000 = 0x86424344.
uint32_t ttf_checksum(std::string_view bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      word <<= 8;
      if (i + k < bytes.size()) word |= static_cast<uint8_t>(bytes[i + k]);
    }
    sum += word;
  }
  return sum;
}

std::string encode_simple_glyph(const TtfGlyph& g) {
  const TtfGlyphEncoding& enc = g.encoding;
  std::vector<TtfPoint> points;
  std::string out;
  ttf_put_i16(out, static_cast<int16_t>(g.contours.size()));
  BoxAcc acc;
  for (const auto& contour : g.contours) {
    for (const TtfPoint& p : contour) acc.add(p.x, p.y);
  }
  // A box set by hand is written even if the points do not fit it; a glyph without points gets
  // zeros.
  TtfBox box = g.box ? *g.box : acc.get().value_or(TtfBox{});
  ttf_put_i16(out, box.x_min);
  ttf_put_i16(out, box.y_min);
  ttf_put_i16(out, box.x_max);
  ttf_put_i16(out, box.y_max);
  for (const auto& contour : g.contours) {
    points.insert(points.end(), contour.begin(), contour.end());
    // Each contour is recorded by the index of its last point, counted across the whole glyph:
    // contours of 4 and 3 points give 3 and 6.
    ttf_put_u16(out, static_cast<uint16_t>(points.size() - 1));
  }
  ttf_put_u16(out, static_cast<uint16_t>(g.instructions.size()));
  out.append(g.instructions.begin(), g.instructions.end());

  std::vector<uint8_t> flags;
  std::string xs, ys;
  // Coordinates are stored as steps from the point before, the first from the origin, and the
  // chain runs on from one contour into the next.
  int32_t px = 0, py = 0;
  // Appends one coordinate delta and returns its flag bits.
  auto put_delta = [&](std::string& dst, int32_t d, uint8_t short_bit, uint8_t same_bit) {
    // An unchanged coordinate costs no bytes, unless the encoding turns this off, in which case
    // the zero is written out in one of the forms below.
    if (d == 0 && enc.same_bit) return same_bit;
    // A short step keeps its size in one byte and its sign in the flag: -200 is stored as 200 with
    // the same bit clear.
    if (enc.short_deltas && d >= -255 && d <= 255) {
      ttf_put_u8(dst, static_cast<uint8_t>(d < 0 ? -d : d));
      return static_cast<uint8_t>(short_bit | (d >= 0 ? same_bit : 0));
    }
    // Clear flag bits tell the reader to expect two signed bytes. This form is also taken for
    // small steps when short ones are turned off.
    ttf_put_i16(dst, static_cast<int16_t>(d));
    return static_cast<uint8_t>(0);
  };
  for (const TtfPoint& p : points) {
    uint8_t f = p.on ? kOnCurve : 0;
    f |= put_delta(xs, p.x - px, kXShort, kXSame);
    f |= put_delta(ys, p.y - py, kYShort, kYSame);
    px = p.x;
    py = p.y;
    flags.push_back(f);
  }
  // Equal flags in a row can be folded into one flag and a count of further copies, so four alike
  // become the flag and a 3. The count is one byte, which limits a run to 256.
  for (size_t i = 0; i < flags.size();) {
    size_t run = 1;
    while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
    if (enc.repeat_flags && run >= 2) {
      ttf_put_u8(out, flags[i] | kRepeat);
      ttf_put_u8(out, static_cast<uint8_t>(run - 1));
      i += run;
    } else {
      ttf_put_u8(out, flags[i]);
      ++i;
    }
  }
  // The format wants the flags first, then all x steps, then all y steps, which is why they were
  // gathered in separate strings.
  return out + xs + ys;
}

std::string encode_composite_glyph(const TtfGlyph& g, const TtfBox& box) {
  std::string out;
  // A negative contour count is what marks a composite glyph.
  ttf_put_i16(out, -1);
  ttf_put_i16(out, box.x_min);
  ttf_put_i16(out, box.y_min);
  ttf_put_i16(out, box.x_max);
  ttf_put_i16(out, box.y_max);
  for (size_t i = 0; i < g.components.size(); ++i) {
    const TtfComponent& c = g.components[i];
    // Bits given by the caller are added to, not cleared, so they can state things that the
    // component's other fields do not.
    uint16_t flags = c.extra_flags;
    bool fits;
    if (c.args_are_xy) {
      flags |= kArgsAreXy;
      // Offsets are signed bytes and point numbers unsigned ones: 200 fits in a byte as a point
      // number but needs a word as an offset.
      fits = c.dx >= -128 && c.dx <= 127 && c.dy >= -128 && c.dy <= 127;
    } else {
      fits = static_cast<uint16_t>(c.dx) <= 255 && static_cast<uint16_t>(c.dy) <= 255;
    }
    if (!fits || c.force_words) flags |= kArgsAreWords;
    switch (c.scale_kind) {
      case TtfScaleKind::none:
        break;
      case TtfScaleKind::uniform:
        flags |= kHaveScale;
        break;
      case TtfScaleKind::x_and_y:
        flags |= kHaveXyScale;
        break;
      case TtfScaleKind::two_by_two:
        flags |= kHaveTwoByTwo;
        break;
    }
    bool last = i + 1 == g.components.size();
    // This bit tells the reader that another component follows; without it on every component but
    // the last, the rest would not be read.
    if (!last) flags |= kMoreComponents;
    // The instructions come once, after all components, so the flag goes on the last one.
    if (last && !g.instructions.empty()) flags |= kHaveInstructions;
    ttf_put_u16(out, flags);
    ttf_put_u16(out, c.glyph);
    // The flag is tested, not `fits`, so a words bit set through extra_flags also gets the
    // two-byte form that it announces.
    if (flags & kArgsAreWords) {
      ttf_put_i16(out, c.dx);
      ttf_put_i16(out, c.dy);
    } else {
      ttf_put_u8(out, static_cast<uint8_t>(c.dx));
      ttf_put_u8(out, static_cast<uint8_t>(c.dy));
    }
    switch (c.scale_kind) {
      case TtfScaleKind::none:
        break;
      case TtfScaleKind::uniform:
        ttf_put_i16(out, ttf_f2dot14(c.scale_x));
        break;
      case TtfScaleKind::x_and_y:
        ttf_put_i16(out, ttf_f2dot14(c.scale_x));
        ttf_put_i16(out, ttf_f2dot14(c.scale_y));
        break;
      case TtfScaleKind::two_by_two:
        // The four values go out in the order that box_of reads as a, b, cc and d; changing one
        // place without the other would make the box disagree with the drawing.
        ttf_put_i16(out, ttf_f2dot14(c.scale_x));
        ttf_put_i16(out, ttf_f2dot14(c.scale01));
        ttf_put_i16(out, ttf_f2dot14(c.scale10));
        ttf_put_i16(out, ttf_f2dot14(c.scale_y));
        break;
    }
  }
  if (!g.instructions.empty()) {
    ttf_put_u16(out, static_cast<uint16_t>(g.instructions.size()));
    out.append(g.instructions.begin(), g.instructions.end());
  }
  return out;
}

// The checks run in order of strength: raw bytes are returned as they are, then an empty glyph or
// an index out of range gives no bytes, then components go before contours.
std::string encode_glyph(const std::vector<TtfGlyph>& glyphs, size_t index) {
  if (index >= glyphs.size()) return {};
  const TtfGlyph& g = glyphs[index];
  if (g.use_raw) return std::string(g.raw.begin(), g.raw.end());
  if (is_empty(g)) return {};
  if (is_composite(g)) return encode_composite_glyph(g, glyph_box(glyphs, index));
  return encode_simple_glyph(g);
}

// A glyph without a box gets all zeros, as a header must have some value.
TtfBox glyph_box(const std::vector<TtfGlyph>& glyphs, size_t index) {
  return box_of(glyphs, index, 0).value_or(TtfBox{});
}

// Gives a table of 96 bytes, the length of version 4, with zeros everywhere but in the version and
// the two heights.
std::string build_os2(int16_t typo_ascender, int16_t typo_descender) {
  std::string t;
  ttf_put_u16(t, 4);                              // version
  while (t.size() < 68) ttf_put_u8(t, 0);         // xAvgCharWidth .. usLastCharIndex
  ttf_put_i16(t, typo_ascender);                  // 68 sTypoAscender
  ttf_put_i16(t, typo_descender);                 // 70 sTypoDescender
  while (t.size() < 96) ttf_put_u8(t, 0);         // sTypoLineGap .. usMaxContext
  return t;
}

// `script` must point to at least four characters, as exactly four are copied. Each offset counts
// from the start of the structure that holds it, so a change in size has to be carried into the
// offsets around it.
std::string build_base(int16_t ideo, std::optional<int16_t> idtp, const char* script) {
  const uint16_t tags = idtp ? 2 : 1;
  std::string t;
  ttf_put_u16(t, 1);  // majorVersion
  ttf_put_u16(t, 0);  // minorVersion
  ttf_put_u16(t, 8);  // horizAxisOffset
  ttf_put_u16(t, 0);  // vertAxisOffset
  // Axis at 8: the tag list right after it, the script list after that.
  const uint16_t tag_list = 4;
  // Past the tag list, which is a count and four bytes for each tag: 10 from the axis with one
  // tag, 14 with two.
  const uint16_t script_list = static_cast<uint16_t>(tag_list + 2 + 4 * tags);
  ttf_put_u16(t, tag_list);     // baseTagListOffset
  ttf_put_u16(t, script_list);  // baseScriptListOffset
  ttf_put_u16(t, tags);         // BaseTagList: baseTagCount
  t += "ideo";
  if (idtp) t += "idtp";
  ttf_put_u16(t, 1);            // BaseScriptList: baseScriptCount
  t += std::string(script, 4);  // baseScriptTag
  // The count, the tag and this offset take up 2 + 4 + 2 = 8 bytes.
  ttf_put_u16(t, 8);            // baseScriptOffset, from the list: right after
  ttf_put_u16(t, 6);            // BaseScript: baseValuesOffset
  ttf_put_u16(t, 0);            // defaultMinMaxOffset
  ttf_put_u16(t, 0);            // baseLangSysCount
  ttf_put_u16(t, 0);            // BaseValues: defaultBaselineIndex
  ttf_put_u16(t, tags);         // baseCoordCount
  // The coordinates follow the 4-byte head of BaseValues and its offsets, and each is 4 bytes
  // long. Two tags put them at 8 and 12.
  const uint16_t coords_at = static_cast<uint16_t>(4 + 2 * tags);
  for (uint16_t k = 0; k < tags; ++k) ttf_put_u16(t, static_cast<uint16_t>(coords_at + 4 * k));
  ttf_put_u16(t, 1);  // BaseCoord format 1
  ttf_put_i16(t, ideo);
  if (idtp) {
    ttf_put_u16(t, 1);
    ttf_put_i16(t, *idtp);
  }
  return t;
}

TtfGlyph ttf_rect_glyph(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {
  TtfGlyph g;
  g.contours.push_back(
      {{x_min, y_min, true}, {x_max, y_min, true}, {x_max, y_max, true}, {x_min, y_max, true}});
  return g;
}

TtfFormat2Raw format2_from_big5(const std::map<uint16_t, uint16_t>& big5, bool use_id_delta) {
  TtfFormat2Raw raw;
  // Key 0 sends a byte to sub-header 0, where it is a whole code by itself. The lead bytes found
  // below get other keys.
  raw.keys.fill(0);
  // Sub-header 0: every single byte, glyph ids stored as they are.
  raw.sub_headers.push_back({0, 256, 0, 0});
  raw.glyph_ids.assign(256, 0);
  std::map<uint8_t, std::map<uint8_t, uint16_t>> leads;
  for (const auto& [code, glyph] : big5) {
    if (code < 0x100) {
      raw.glyph_ids[code] = glyph;
    } else {
      leads[static_cast<uint8_t>(code >> 8)][static_cast<uint8_t>(code & 0xFF)] = glyph;
    }
  }
  // Remembers where each sub-header's glyphs begin in the shared array; the offsets cannot be
  // computed until the number of sub-headers is known.
  std::vector<size_t> starts = {0};
  for (const auto& [lead, trails] : leads) {
    uint8_t first = trails.begin()->first;
    uint8_t last = trails.rbegin()->first;
    uint16_t min_glyph = 0xFFFF;
    for (const auto& [trail, glyph] : trails) min_glyph = std::min(min_glyph, glyph);
    // The delta brings the smallest glyph down to 1, not 0, because a stored 0 means that no glyph
    // is mapped. Glyphs 5 and 7 give a delta of 4 and are stored as 1 and 3.
    uint16_t delta = use_id_delta ? static_cast<uint16_t>(min_glyph - 1) : 0;
    // A key is the sub-header's index times 8, the size of a sub-header, so the first lead byte
    // gets 8.
    raw.keys[lead] = static_cast<uint16_t>(raw.sub_headers.size() * 8);
    raw.sub_headers.push_back(
        {first, static_cast<uint16_t>(last - first + 1), static_cast<int16_t>(delta), 0});
    starts.push_back(raw.glyph_ids.size());
    // The range has no gaps: a trail byte between the first and the last that is not mapped takes
    // an entry of 0, which the delta is not applied to.
    for (int t = first; t <= last; ++t) {
      auto it = trails.find(static_cast<uint8_t>(t));
      raw.glyph_ids.push_back(it == trails.end() ? 0 : static_cast<uint16_t>(it->second - delta));
    }
  }
  // idRangeOffset counts from the field itself (6 bytes into its
  // sub-header) to the sub-header's first glyphIdArray entry.
  size_t n = raw.sub_headers.size();
  for (size_t k = 0; k < n; ++k) {
    // With two sub-headers, the second (k = 1) starts at array entry 256: 8 * 1 - 6 leads from the
    // field to the array and 2 * 256 into it, 514 in all.
    raw.sub_headers[k].id_range_offset = static_cast<uint16_t>(8 * (n - k) - 6 + 2 * starts[k]);
  }
  return raw;
}

std::string encode_format2(const TtfFormat2Raw& raw) {
  // A 6-byte header and 256 two-byte keys come before the sub-headers. An override changes the
  // length field and leaves the bytes that follow as they are.
  size_t length = 6 + 512 + 8 * raw.sub_headers.size() + 2 * raw.glyph_ids.size();
  std::string t;
  ttf_put_u16(t, 2);
  ttf_put_u16(t, raw.length_override.value_or(to_u16(static_cast<uint32_t>(length))));
  ttf_put_u16(t, raw.language);
  for (uint16_t k : raw.keys) ttf_put_u16(t, k);
  for (const TtfFormat2SubHeader& s : raw.sub_headers) {
    ttf_put_u16(t, s.first_code);
    ttf_put_u16(t, s.entry_count);
    ttf_put_i16(t, s.id_delta);
    ttf_put_u16(t, s.id_range_offset);
  }
  for (uint16_t g : raw.glyph_ids) ttf_put_u16(t, g);
  return t;
}

std::string build_cmap_format4(const std::map<uint32_t, uint16_t>& unicode) {
  struct Segment {
    uint16_t start, end;
    uint16_t delta;
    bool use_array;
    size_t array_start;
  };
  std::vector<Segment> segs;
  std::vector<uint16_t> array;
  std::vector<std::pair<uint16_t, uint16_t>> codes;
  std::optional<uint16_t> last_glyph;  // glyph of U+FFFF, if mapped
  for (const auto& [code, glyph] : unicode) {
    // This format has 16-bit codes, so higher ones are left out. U+FFFF is set aside for the
    // closing segment, which would otherwise overlap a run that reached it.
    if (code < 0xFFFF) codes.push_back({static_cast<uint16_t>(code), glyph});
    if (code == 0xFFFF) last_glyph = glyph;
  }
  for (size_t i = 0; i < codes.size();) {
    size_t j = i + 1;
    while (j < codes.size() && codes[j].first == codes[j - 1].first + 1) ++j;
    // The delta is taken modulo 65536: code 0x41 with glyph 3 gives 0xFFC2, and 0x41 + 0xFFC2
    // wraps round to 3.
    uint16_t delta = static_cast<uint16_t>(codes[i].second - codes[i].first);
    bool same = true;
    for (size_t k = i; k < j; ++k) {
      if (static_cast<uint16_t>(codes[k].second - codes[k].first) != delta) same = false;
    }
    // A run of codes whose glyphs rise in step needs a delta and nothing more. Otherwise its
    // glyphs go into the array and the delta is 0, so that they are read back unchanged.
    Segment s{codes[i].first, codes[j - 1].first, same ? delta : uint16_t{0}, !same, array.size()};
    if (!same) {
      for (size_t k = i; k < j; ++k) array.push_back(codes[k].second);
    }
    segs.push_back(s);
    i = j;
  }
  // The format requires a last segment that ends at 0xFFFF. With no glyph for that code the delta
  // is 1, and 0xFFFF + 1 wraps to glyph 0.
  segs.push_back({0xFFFF, 0xFFFF,
                  last_glyph ? static_cast<uint16_t>(*last_glyph - 0xFFFF) : uint16_t{1}, false,
                  0});
  uint16_t n = static_cast<uint16_t>(segs.size());
  // As in the table directory, but counted in two-byte entries: three segments give searchRange 4,
  // entrySelector 1 and rangeShift 2.
  uint16_t pow2 = 1, log2 = 0;
  while (pow2 * 2 <= n) {
    pow2 *= 2;
    ++log2;
  }
  std::string t;
  ttf_put_u16(t, 4);
  ttf_put_u16(t, to_u16(static_cast<uint32_t>(16 + 8 * n + 2 * array.size())));
  ttf_put_u16(t, 0);  // language
  ttf_put_u16(t, static_cast<uint16_t>(2 * n));
  ttf_put_u16(t, static_cast<uint16_t>(2 * pow2));
  ttf_put_u16(t, log2);
  ttf_put_u16(t, static_cast<uint16_t>(2 * n - 2 * pow2));
  for (const Segment& s : segs) ttf_put_u16(t, s.end);
  ttf_put_u16(t, 0);  // reservedPad
  for (const Segment& s : segs) ttf_put_u16(t, s.start);
  for (const Segment& s : segs) ttf_put_u16(t, s.delta);
  for (size_t i = 0; i < segs.size(); ++i) {
    uint16_t off = 0;
    // The offset counts from its own field: past the remaining n - i offsets, then into the array.
    // The second of three segments, at array start 0, gets 4. A 0 means that the delta alone is
    // used.
    if (segs[i].use_array) off = static_cast<uint16_t>(2 * (n - i) + 2 * segs[i].array_start);
    ttf_put_u16(t, off);
  }
  for (uint16_t g : array) ttf_put_u16(t, g);
  return t;
}

std::string build_cmap_format12(const std::map<uint32_t, uint16_t>& unicode) {
  struct Group {
    uint32_t start, end, glyph;
  };
  std::vector<Group> groups;
  for (const auto& [code, glyph] : unicode) {
    // A group goes on while code and glyph both rise by one. 0x41 to 5 and 0x42 to 6 share a
    // group; 0x43 to 9 starts another.
    if (!groups.empty() && groups.back().end + 1 == code &&
        groups.back().glyph + (code - groups.back().start) == glyph) {
      groups.back().end = code;
    } else {
      groups.push_back({code, code, glyph});
    }
  }
  std::string t;
  ttf_put_u16(t, 12);
  ttf_put_u16(t, 0);
  ttf_put_u32(t, static_cast<uint32_t>(16 + 12 * groups.size()));
  ttf_put_u32(t, 0);  // language
  ttf_put_u32(t, static_cast<uint32_t>(groups.size()));
  for (const Group& g : groups) {
    ttf_put_u32(t, g.start);
    ttf_put_u32(t, g.end);
    ttf_put_u32(t, g.glyph);
  }
  return t;
}

std::string build_cmap(const std::vector<TtfCmapEntry>& entries) {
  std::string head, body;
  ttf_put_u16(head, 0);
  ttf_put_u16(head, static_cast<uint16_t>(entries.size()));
  // Subtable offsets count from the start of the table, past a 4-byte header and 8 bytes for each
  // entry: the first of two subtables is at 20.
  size_t base = 4 + 8 * entries.size();
  for (const TtfCmapEntry& e : entries) {
    ttf_put_u16(head, e.platform_id);
    ttf_put_u16(head, e.encoding_id);
    ttf_put_u32(head, static_cast<uint32_t>(base + body.size()));
    body += e.bytes;
    // Padding follows each subtable, so the next one starts on a four-byte boundary; the
    // subtable's own length does not include it.
    pad4(body);
  }
  return head + body;
}

std::map<std::string, std::string> build_tables(const TtfFont& font) {
  std::vector<TtfGlyph> glyphs = font.glyphs;
  // A font described without glyphs gets one empty glyph, so that glyph 0 exists.
  if (glyphs.empty()) glyphs.emplace_back();

  BoxAcc acc;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // Empty glyphs must not count, or a box set on one would widen the font box.
    if (is_empty(glyphs[i])) continue;
    if (std::optional<TtfBox> b = box_of(glyphs, i, 0)) acc.add(*b);
  }
  TtfBox font_box = font.box ? *font.box : acc.get().value_or(TtfBox{});

  std::string glyf, loca;
  const bool short_loca = font.index_to_loc_format == 0;
  auto put_offset = [&](size_t off) {
    // The short form stores half of the offset, so 36 becomes 18. Glyphs are therefore padded to
    // an even length below, or the half would lose a byte.
    if (short_loca) {
      ttf_put_u16(loca, static_cast<uint16_t>(off / 2));
    } else {
      ttf_put_u32(loca, static_cast<uint32_t>(off));
    }
  };
  for (size_t i = 0; i < glyphs.size(); ++i) {
    put_offset(glyf.size());
    glyf += encode_glyph(glyphs, i);
    while (glyf.size() % (short_loca ? 2 : 4) != 0) glyf.push_back('\0');
  }
  // One more offset than there are glyphs: a glyph's length is the distance to the next offset,
  // and two equal offsets mean an empty glyph.
  put_offset(glyf.size());

  std::map<std::string, std::string> tables;
  tables["head"] = build_head(font, font_box);
  auto [hhea, hmtx] = build_metrics(font, glyphs, font_box);
  tables["hhea"] = std::move(hhea);
  tables["hmtx"] = std::move(hmtx);
  tables["maxp"] = build_maxp(font, glyphs);
  tables["loca"] = std::move(loca);
  tables["glyf"] = std::move(glyf);
  tables["cmap"] = build_cmap_table(font);
  tables["name"] = build_name(font);
  // The order settles conflicts over a tag: an extra table wins over a replacement, and omitting
  // wins over both.
  for (const auto& [tag, bytes] : font.replace_tables) tables[tag] = bytes;
  for (const auto& [tag, bytes] : font.extra_tables) tables[tag] = bytes;
  for (const std::string& tag : font.omit_tables) tables.erase(tag);
  return tables;
}

std::string build_ttf(const TtfFont& font) {
  auto [tables, own_head] = face_tables(font);
  std::vector<DirEntry> entries;
  // The first table follows the 12-byte header and the 16-byte records: 140 for eight tables.
  uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
  for (const auto& [tag, bytes] : tables) {
    entries.push_back({tag, ttf_checksum(bytes), offset, static_cast<uint32_t>(bytes.size())});
    // The directory states the real length, while the next offset is rounded up just as pad4 fills
    // the data: a 54-byte head takes up 56.
    offset += static_cast<uint32_t>((bytes.size() + 3) / 4 * 4);
  }
  std::string out = encode_directory(entries);
  size_t head_offset = 0;
  for (const auto& [tag, bytes] : tables) {
    if (tag == "head") head_offset = out.size();
    out += bytes;
    pad4(out);
  }
  if (own_head) {
    // The sum is taken while the field is still 0, and the field then gets what the whole file
    // lacks to reach the target. The directory's checksum of head stays the one taken with 0, as
    // the format asks.
    uint32_t adjust = kChecksumTarget - ttf_checksum(out);
    std::string word;
    ttf_put_u32(word, adjust);
    out.replace(head_offset + 8, 4, word);
  }
  return out;
}

std::string build_ttc(const std::vector<TtfFont>& fonts, bool share_tables) {
  std::vector<std::map<std::string, std::string>> faces;
  // The size of all directories is added up first, because every table's offset depends on it.
  size_t dirs = 0;
  for (const TtfFont& f : fonts) {
    // The flag for head is dropped: no adjustment is written in a collection, so a built head
    // keeps its 0.
    faces.push_back(face_tables(f).first);
    dirs += 12 + 16 * faces.back().size();
  }
  std::string out;
  out += "ttcf";
  ttf_put_u16(out, 1);
  ttf_put_u16(out, 0);
  ttf_put_u32(out, static_cast<uint32_t>(fonts.size()));
  size_t dir_at = 12 + 4 * fonts.size();
  std::string data;                        // the table area, starting after every directory
  std::map<std::string, uint32_t> stored;  // table bytes -> offset
  std::string all_dirs;
  for (const auto& tables : faces) {
    ttf_put_u32(out, static_cast<uint32_t>(dir_at + all_dirs.size()));
    std::vector<DirEntry> entries;
    for (const auto& [tag, bytes] : tables) {
      uint32_t off;
      // Sharing goes by content and not by tag, so equal tables are stored once, between faces or
      // within one. Without sharing the search is skipped and each table gets its own copy.
      auto it = share_tables ? stored.find(bytes) : stored.end();
      if (it != stored.end()) {
        off = it->second;
      } else {
        // Table offsets count from the start of the whole file, not from the face's own directory.
        off = static_cast<uint32_t>(dir_at + dirs + data.size());
        data += bytes;
        pad4(data);
        if (share_tables) stored[bytes] = off;
      }
      entries.push_back({tag, ttf_checksum(bytes), off, static_cast<uint32_t>(bytes.size())});
    }
    all_dirs += encode_directory(entries);
  }
  return out + all_dirs + data;
}

std::optional<TtfTableRecord> find_table(std::string_view file, std::string_view tag,
                                         size_t dir_offset) {
  // A directory beyond the end of the file reads as a count of 0, so nothing is found.
  uint16_t n = ttf_get_u16(file, dir_offset + 4);
  std::string want = tag4(tag);
  for (size_t i = 0; i < n; ++i) {
    size_t rec = dir_offset + 12 + 16 * i;
    // Stops at a record that the file cuts short. The offset and length returned are as stored,
    // not compared with the file's size.
    if (rec + 16 > file.size()) break;
    if (file.substr(rec, 4) == want) {
      return TtfTableRecord{ttf_get_u32(file, rec + 4), ttf_get_u32(file, rec + 8),
                            ttf_get_u32(file, rec + 12)};
    }
  }
  return std::nullopt;
}

// Lead byte first: 0xA440 gives A4 40. A code below 0x100 also makes two bytes, the first of them
// zero.
std::string big5_pair(uint16_t code) {
  std::string s;
  ttf_put_u16(s, code);
  return s;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first in the test so that it runs even after a short write. It also flushes the
  // last buffered bytes, so its failure counts as a failed write.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}
