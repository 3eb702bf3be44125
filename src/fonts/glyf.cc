// Glyph outlines from loca and glyf: simple glyphs, and composite glyphs
// drawn from their components, all checked as they load.
#include <cmath>
#include <vector>

#include "fonts/fonts.h"
#include "fonts/reader.h"

namespace {

// ---- Simple glyphs ---------------------------------------------------------------

// Simple glyph flags.
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// Reads one axis of coordinate deltas, by the flags' short and same bits.
void read_deltas(Cursor& g, const std::vector<uint8_t>& flags, uint8_t short_bit, uint8_t same_bit,
                 std::vector<int16_t>& out) {
  for (size_t i = 0; i < flags.size(); ++i) {
    uint8_t f = flags[i];
    if (f & short_bit) {
      int16_t b = cursor_u8(g);
      out[i] = (f & same_bit) ? b : static_cast<int16_t>(-b);
    } else if (f & same_bit) {
      out[i] = 0;
    } else {
      out[i] = cursor_i16(g);
    }
  }
}

// A simple glyph, after its header:
//   endPtsOfContours[numberOfContours]  u16 each, increasing
//   instructionLength  u16, then that many bytes of instructions
//   flags              u8 each; with bit 3 one more byte repeats the flag
//   xCoordinates       per point: 1 byte (bit 1, sign by bit 4), none
//                      (bit 4 alone: same as before) or i16
//   yCoordinates       likewise with bits 2 and 5
// The points come out in font units, summed in 16-bit arithmetic as stored.
GlyphRead read_simple_glyph(Cursor& g, int16_t contour_count, GlyphOutline& out, std::string* why) {
  const size_t n = static_cast<size_t>(contour_count);
  if (!cursor_fits(g, g.pos, 2 * n)) {
    *why = "its contour end points run past its data";
    return GlyphRead::damaged;
  }
  out.contour_count = contour_count;
  out.end_points.resize(n);
  int32_t previous = -1;
  for (size_t k = 0; k < n; ++k) {
    uint16_t e = cursor_u16(g);
    if (static_cast<int32_t>(e) <= previous) {
      *why = "the end points of its contours do not increase";
      return GlyphRead::damaged;
    }
    out.end_points[k] = e;
    previous = e;
  }
  if (static_cast<size_t>(previous) >= kGlyphPointsMax) {
    *why = "it has more points than a glyph can hold";
    return GlyphRead::damaged;
  }
  const size_t points = static_cast<size_t>(previous) + 1;
  out.point_count = static_cast<uint16_t>(points);

  uint16_t instruction_length = cursor_u16(g);
  cursor_skip(g, instruction_length);
  if (g.failed) {
    *why = "its instructions run past its data";
    return GlyphRead::damaged;
  }

  out.flags.resize(points);
  for (size_t i = 0; i < points;) {
    uint8_t f = cursor_u8(g);
    if (g.failed) {
      *why = "its flags run past its data";
      return GlyphRead::damaged;
    }
    out.flags[i++] = f;
    if (f & kRepeat) {
      size_t repeat = cursor_u8(g);
      if (g.failed) {
        *why = "its flags run past its data";
        return GlyphRead::damaged;
      }
      if (repeat > points - i) {
        *why = "a flag repeat runs past its last point";
        return GlyphRead::damaged;
      }
      for (size_t r = 0; r < repeat; ++r) out.flags[i++] = f;
    }
  }

  out.xs.resize(points);
  out.ys.resize(points);
  read_deltas(g, out.flags, kXShort, kXSameOrPositive, out.xs);
  if (g.failed) {
    *why = "its x coordinates run past its data";
    return GlyphRead::damaged;
  }
  read_deltas(g, out.flags, kYShort, kYSameOrPositive, out.ys);
  if (g.failed) {
    *why = "its y coordinates run past its data";
    return GlyphRead::damaged;
  }

  for (size_t i = 1; i < points; ++i) {
    out.xs[i] = static_cast<int16_t>(out.xs[i] + out.xs[i - 1]);
    out.ys[i] = static_cast<int16_t>(out.ys[i] + out.ys[i - 1]);
  }
  return GlyphRead::ok;
}

// ---- Composite glyphs --------------------------------------------------------------

// Component flags.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kArgsAreXyValues = 0x0002;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXyScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;
constexpr uint16_t kScaledComponentOffset = 0x0800;
constexpr uint16_t kUnscaledComponentOffset = 0x1000;

// a * b / 65536 rounded half away from zero: FreeType's FT_MulFix, by
// which it transforms component points in font units.
int64_t mul_fix(int64_t a, int64_t b) {
  const int64_t ab = a * b;
  return (ab + 0x8000 - (ab < 0 ? 1 : 0)) >> 16;
}

// The 2 by 2 transform of a component in 16.16 fixed point:
// x' = xx x + xy y, y' = yx x + yy y.
struct Transform {
  int64_t xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;
  bool any = false;
};

// The buffer of glyph bytes (GlyfScratch::bytes) the side bearing's
// glyph is read into: past the levels of nesting.
constexpr size_t kBearingLevel = kCompositeDepthMax + 1;

// Where glyph g's data lies in glyf, by loca (held): false with `why`.
bool glyph_range(const FontSlot& slot, uint16_t g, uint32_t* start, uint32_t* end,
                 std::string* why) {
  Cursor loca = table_cursor(slot, slot.loca);
  const size_t entry_size = slot.short_loca ? 2 : 4;
  if (loca.failed || static_cast<size_t>(g) + 1 >= loca.size / entry_size) {
    *why = "its index lies past the loca table";
    return false;
  }
  cursor_seek(loca, entry_size * g);
  *start = slot.short_loca ? 2u * cursor_u16(loca) : cursor_u32(loca);
  *end = slot.short_loca ? 2u * cursor_u16(loca) : cursor_u32(loca);
  if (*end < *start) {
    *why = "its loca offsets decrease";
    return false;
  }
  if (*end > slot.glyf.length) {
    *why = "its data lies past the end of the glyf table";
    return false;
  }
  return true;
}

// The data of glyph g, read from the file into buffer `level` of
// `buffers` (the glyf table lies inside the file as it was opened): false
// with `why` when it cannot be had; an empty cursor for a glyph without
// outline data.
bool read_glyph_data(const FontSlot& slot, std::vector<std::vector<uint8_t>>& buffers, size_t level,
                     uint16_t g, Cursor* data, std::string* why) {
  uint32_t start = 0, end = 0;
  if (!glyph_range(slot, g, &start, &end, why)) return false;
  if (buffers.size() <= level) buffers.resize(level + 1);
  std::string unread;
  if (!font_fetch(slot, uint64_t{slot.glyf.offset} + start, end - start, buffers[level], data,
                  &unread)) {
    *why = "its data cannot be read: " + unread;
    return false;
  }
  return true;
}

// Loads glyphs into `combined`, a composite's components one after the
// other, each transformed and moved as its record says.
struct GlyphLoader {
  const FontSlot& slot;
  GlyfPoints& combined;
  GlyphOutline& part;
  std::vector<std::vector<uint8_t>>& bytes;
  std::string* why;
  std::vector<uint16_t> open;  // the composites being loaded, outermost first
  size_t components = 0;       // component records read for this glyph

  // The data of glyph g, read into the buffer of nesting level `level`
  // (a composite's data stays where it is while its components are read).
  bool glyph_data(uint16_t g, size_t level, Cursor* data) {
    return read_glyph_data(slot, bytes, level, g, data, why);
  }

  // Appends the points of component glyph g to `combined`. A fault in the
  // data of a simple glyph names that glyph; a fault in the composite
  // records is said as it is.
  GlyphRead load(uint16_t g) {
    GlyphRead read = load_component(g);
    if (read == GlyphRead::damaged && why->rfind("its component", 0) != 0)
      *why = "its component glyph " + std::to_string(g) + ": " + *why;
    return read;
  }

  GlyphRead load_component(uint16_t g) {
    Cursor data;
    if (!glyph_data(g, open.size(), &data)) return GlyphRead::damaged;
    if (data.size == 0) return GlyphRead::empty;
    const int16_t contour_count = cursor_i16(data);
    cursor_skip(data, 8);
    if (data.failed) {
      *why = "its header runs past its data";
      return GlyphRead::damaged;
    }
    if (contour_count < 0) return load_composite(g, data);
    if (contour_count == 0) return GlyphRead::empty;
    GlyphRead read = read_simple_glyph(data, contour_count, part, why);
    if (read != GlyphRead::ok) return read;
    const size_t base = combined.xs.size();
    if (base + part.point_count > kGlyphPointsMax ||
        combined.end_points.size() + static_cast<size_t>(part.contour_count) > kGlyphContoursMax) {
      *why = "its components have more points than a glyph can hold";
      return GlyphRead::damaged;
    }
    for (size_t i = 0; i < part.point_count; ++i) {
      combined.xs.push_back(part.xs[i]);
      combined.ys.push_back(part.ys[i]);
      combined.flags.push_back(part.flags[i]);
    }
    for (uint16_t e : part.end_points) combined.end_points.push_back(base + e);
    return GlyphRead::ok;
  }

  // A composite glyph, after its header, one record per component:
  //   +0  u16  flags
  //   +2  u16  glyphIndex
  //   +4  two arguments: i16 each (ARG_1_AND_2_ARE_WORDS) or i8 each when
  //       ARGS_ARE_XY_VALUES (the offset), u16 or u8 each when not (point
  //       numbers: a point of the components before, a point of this one)
  //   then one F2Dot14 scale (WE_HAVE_A_SCALE), an x and a y scale
  //   (WE_HAVE_AN_X_AND_Y_SCALE) or xx, yx, xy, yy (WE_HAVE_A_TWO_BY_TWO)
  // while MORE_COMPONENTS is set; instructions may follow (not read).
  GlyphRead load_composite(uint16_t g, Cursor& data) {
    for (uint16_t outer : open) {
      if (outer == g) {
        *why = "its components refer back to glyph " + std::to_string(g);
        return GlyphRead::damaged;
      }
    }
    if (open.size() >= kCompositeDepthMax) {
      *why = "its components nest deeper than " + std::to_string(kCompositeDepthMax) + " levels";
      return GlyphRead::damaged;
    }
    const uint16_t glyph_count = glyph_entries();
    const size_t start_point = combined.xs.size();
    open.push_back(g);
    uint16_t flags;
    do {
      flags = cursor_u16(data);
      const uint16_t component = cursor_u16(data);
      int32_t arg1, arg2;
      if (flags & kArgsAreWords) {
        arg1 = (flags & kArgsAreXyValues) ? cursor_i16(data) : cursor_u16(data);
        arg2 = (flags & kArgsAreXyValues) ? cursor_i16(data) : cursor_u16(data);
      } else if (flags & kArgsAreXyValues) {
        arg1 = static_cast<int8_t>(cursor_u8(data));
        arg2 = static_cast<int8_t>(cursor_u8(data));
      } else {
        arg1 = cursor_u8(data);
        arg2 = cursor_u8(data);
      }
      Transform t;
      // F2Dot14 to 16.16.
      auto scale = [&]() { return static_cast<int64_t>(cursor_i16(data)) * 4; };
      if (flags & kHaveScale) {
        t.xx = t.yy = scale();
        t.any = true;
      } else if (flags & kHaveXyScale) {
        t.xx = scale();
        t.yy = scale();
        t.any = true;
      } else if (flags & kHaveTwoByTwo) {
        t.xx = scale();
        t.yx = scale();
        t.xy = scale();
        t.yy = scale();
        t.any = true;
      }
      if (data.failed) {
        *why = "its component records run past its data";
        return GlyphRead::damaged;
      }
      if (++components > kComponentsMax) {
        *why = "it has more than " + std::to_string(kComponentsMax) + " components";
        return GlyphRead::damaged;
      }
      if (component >= glyph_count) {
        *why = "its component glyph " + std::to_string(component) + " lies past the glyph entries";
        return GlyphRead::damaged;
      }
      const size_t base = combined.xs.size();
      GlyphRead read = load(component);
      if (read == GlyphRead::damaged) return read;
      if (!place(flags, t, arg1, arg2, start_point, base)) return GlyphRead::damaged;
    } while (flags & kMoreComponents);
    open.pop_back();
    return combined.xs.size() > start_point ? GlyphRead::ok : GlyphRead::empty;
  }

  // The number of glyphs the loca table has entries for.
  uint16_t glyph_entries() const {
    const size_t entry_size = slot.short_loca ? 2 : 4;
    const size_t entries = slot.loca.length / entry_size;
    return static_cast<uint16_t>(entries == 0 ? 0 : entries - 1 > 0xFFFF ? 0xFFFF : entries - 1);
  }

  // Transforms the points from `base` on (the component just loaded) and
  // moves them by the component's offset: the arguments themselves, or
  // what takes point arg2 of the component onto point arg1 of those before
  // it in this composite (from start_point on).
  bool place(uint16_t flags, const Transform& t, int32_t arg1, int32_t arg2, size_t start_point,
             size_t base) {
    const size_t end = combined.xs.size();
    if (t.any) {
      for (size_t i = base; i < end; ++i) {
        const int64_t x = combined.xs[i], y = combined.ys[i];
        combined.xs[i] = static_cast<int32_t>(mul_fix(x, t.xx) + mul_fix(y, t.xy));
        combined.ys[i] = static_cast<int32_t>(mul_fix(x, t.yx) + mul_fix(y, t.yy));
      }
    }
    int64_t dx, dy;
    if (flags & kArgsAreXyValues) {
      dx = arg1;
      dy = arg2;
      if (t.any && (flags & kScaledComponentOffset) && !(flags & kUnscaledComponentOffset)) {
        dx = mul_fix(dx, std::llround(std::hypot(double(t.xx), double(t.xy))));
        dy = mul_fix(dy, std::llround(std::hypot(double(t.yy), double(t.yx))));
      }
    } else {
      const size_t p1 = start_point + static_cast<size_t>(arg1);
      const size_t p2 = base + static_cast<size_t>(arg2);
      if (p1 >= base || p2 >= end) {
        *why = "its component point numbers lie past the points they match";
        return false;
      }
      dx = int64_t{combined.xs[p1]} - combined.xs[p2];
      dy = int64_t{combined.ys[p1]} - combined.ys[p2];
    }
    for (size_t i = base; i < end; ++i) {
      const int64_t x = combined.xs[i] + dx, y = combined.ys[i] + dy;
      if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) {
        *why = "its components reach outside 16-bit coordinates";
        return false;
      }
      combined.xs[i] = static_cast<int32_t>(x);
      combined.ys[i] = static_cast<int32_t>(y);
    }
    return true;
  }
};

}  // namespace

void clear_outline(GlyphOutline& out) {
  out.contour_count = 0;
  out.point_count = 0;
  out.end_points.clear();
  out.flags.clear();
  out.xs.clear();
  out.ys.clear();
}

namespace {

constexpr uint16_t kUseMyMetrics = 0x0200;

// Past a component record's arguments and its transform, once its flags
// and glyph index are read: what neither the metrics nor a subset's
// component list needs.
void skip_component_rest(Cursor& data, uint16_t flags) {
  cursor_skip(data, (flags & kArgsAreWords) ? 4 : 2);
  cursor_skip(data, (flags & kHaveScale)      ? 2
                    : (flags & kHaveXyScale)  ? 4
                    : (flags & kHaveTwoByTwo) ? 8
                                              : 0);
}

// The left side bearing of a glyph from hmtx:
//   hhea +34  u16  numberOfHMetrics (n)
//   hmtx      n * (u16 advanceWidth, i16 lsb), then i16 lsb for each glyph
//             past the n-th
bool left_bearing(const FontSlot& slot, uint16_t glyph, int16_t* lsb) {
  if (!slot.hhea.present || !slot.hmtx.present) return false;
  Cursor hhea = table_cursor(slot, slot.hhea);
  cursor_seek(hhea, 34);
  const uint16_t long_metrics = cursor_u16(hhea);
  if (hhea.failed || long_metrics == 0) return false;
  Cursor hmtx = table_cursor(slot, slot.hmtx);
  cursor_seek(hmtx, glyph < long_metrics
                        ? 4 * size_t{glyph} + 2
                        : 4 * size_t{long_metrics} + 2 * (size_t{glyph} - long_metrics));
  *lsb = cursor_i16(hmtx);
  return !hmtx.failed;
}

// How far a glyph of an em cell moves right so that it sits at its left
// side bearing: hmtx's lsb less the glyph's own xMin, as rasterizers place
// TrueType glyphs. A composite moves as its own metrics say, or as those
// of its last component marked USE_MY_METRICS (as FreeType takes them,
// untransformed). 0 where the font says nothing.
// `known` is the glyph's data where it has been read already.
int32_t bearing_shift(const FontSlot& slot, GlyphLoader& loader, uint16_t glyph, size_t depth,
                      const Cursor* known = nullptr) {
  Cursor data;
  bool found = true;
  if (known != nullptr) {
    data = *known;
  } else {
    std::string ignored;
    std::string* why = loader.why;
    loader.why = &ignored;
    found = loader.glyph_data(glyph, kBearingLevel, &data);
    loader.why = why;
  }
  if (!found || data.size < 10) return 0;
  const int16_t contours = cursor_i16(data);
  const int16_t x_min = cursor_i16(data);
  cursor_skip(data, 6);
  if (contours < 0 && depth < kCompositeDepthMax) {
    uint16_t flags = kMoreComponents;
    int32_t metrics_of = -1;
    for (size_t n = 0; (flags & kMoreComponents) && n < kComponentsMax && !data.failed; ++n) {
      flags = cursor_u16(data);
      const uint16_t component = cursor_u16(data);
      skip_component_rest(data, flags);
      if (!data.failed && (flags & kUseMyMetrics)) metrics_of = component;
    }
    if (metrics_of >= 0)
      return bearing_shift(slot, loader, static_cast<uint16_t>(metrics_of), depth + 1);
  }
  int16_t lsb = 0;
  if (!left_bearing(slot, glyph, &lsb)) return 0;
  return int32_t{lsb} - x_min;
}

}  // namespace

// loca: one offset into glyf per glyph and one more for the end of the
// last, u16 (the offset / 2) in the short form, u32 in the long form; a
// glyph's data runs from its offset to the next.
//
// glyf, one glyph:
//   0   i16  numberOfContours (negative: a composite glyph)
//   2   4 * i16  the glyph's box (not used)
//   10  the simple or composite glyph data

GlyphRead ttf_read_glyph(const FontSlot& slot, GlyfScratch& scratch, uint16_t glyph,
                         GlyphOutline& out, std::string* why) {
  clear_outline(out);
  ++scratch.reads;
  GlyfPoints& combined = scratch.combined;
  GlyphLoader loader{slot, combined, scratch.part, scratch.bytes, why, {}, 0};
  Cursor data;
  if (!loader.glyph_data(glyph, 0, &data)) return GlyphRead::damaged;
  if (data.size == 0) return GlyphRead::empty;
  const Cursor whole = data;
  const int16_t contour_count = cursor_i16(data);
  cursor_skip(data, 8);
  if (data.failed) {
    *why = "its header runs past its data";
    return GlyphRead::damaged;
  }
  if (contour_count == 0) return GlyphRead::empty;
  // The move to the cell's corner; in an em cell, to the side bearing too.
  const int32_t origin_x = slot.cell_x - (slot.em_cell ? bearing_shift(slot, loader, glyph, 0, &whole) : 0);
  if (contour_count > 0) {
    // A simple glyph: its points moved in 16-bit arithmetic, as stored.
    GlyphRead result = read_simple_glyph(data, contour_count, out, why);
    if (result != GlyphRead::ok) {
      clear_outline(out);
      return result;
    }
    for (size_t i = 0; i < out.point_count; ++i) {
      out.xs[i] = static_cast<int16_t>(out.xs[i] - origin_x);
      out.ys[i] = static_cast<int16_t>(out.ys[i] - slot.cell_y);
    }
    return GlyphRead::ok;
  }
  // A composite glyph: the points of all its components in one outline.
  combined.clear();
  GlyphRead result = loader.load_composite(glyph, data);
  if (result == GlyphRead::ok) {
    const size_t points = combined.xs.size();
    out.contour_count = static_cast<int16_t>(combined.end_points.size());
    out.point_count = static_cast<uint16_t>(points);
    out.end_points.assign(combined.end_points.begin(), combined.end_points.end());
    out.flags = combined.flags;
    out.xs.resize(points);
    out.ys.resize(points);
    for (size_t i = 0; i < points; ++i) {
      const int32_t x = combined.xs[i] - origin_x, y = combined.ys[i] - slot.cell_y;
      if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) {
        *why = "its components reach outside 16-bit coordinates";
        result = GlyphRead::damaged;
        break;
      }
      out.xs[i] = static_cast<int16_t>(x);
      out.ys[i] = static_cast<int16_t>(y);
    }
  }
  combined.clear();
  if (result != GlyphRead::ok) clear_outline(out);
  return result;
}

bool ttf_glyph_range(const FontSlot& slot, uint16_t glyph, uint32_t* start, uint32_t* end) {
  std::string why;
  return glyph_range(slot, glyph, start, end, &why);
}

void ttf_glyph_components(Cursor data, std::vector<uint16_t>& components) {
  if (data.size < 10 || cursor_i16(data) >= 0) return;
  cursor_skip(data, 8);
  uint16_t flags = kMoreComponents;
  for (size_t n = 0; (flags & kMoreComponents) && n < kComponentsMax; ++n) {
    flags = cursor_u16(data);
    const uint16_t component = cursor_u16(data);
    skip_component_rest(data, flags);
    if (data.failed) break;
    components.push_back(component);
  }
}
