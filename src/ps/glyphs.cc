/*
 * Draws a Chinese character as a call to a PostScript procedure, which is written into the output
 * the first time the character is met in a font. draw_glyph runs the sequence: scale check,
 * look-up in w.defined, then load, cell transform, definition, call, release and closing paint.
 * glyph_load leaves its result in w.path, which glyph_define reads, so no release or other load
 * may come between the two. Size, slant and the choice of outline come from w.glyph, which must be
 * set beforehand.
 */
#include "ps/glyphs.h"

#include <array>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/sink.h"
#include "ps/paths.h"

namespace {

// ---- The glyph in hand -------------------------------------------------------------

FontReports& reports_of(PsWriter& w, int16_t font) {
  // The table grows to the highest font number asked for, so font must not be negative. A later
  // growth can move the entries, so the reference is for use at once.
  const size_t f = static_cast<size_t>(font);
  if (f >= w.reports.size()) w.reports.resize(f + 1);
  return w.reports[f];
}

void report_too_large(PsWriter& w, int16_t font, uint16_t glyph) {
  FontReports& said = reports_of(w, font);
  if (said.size) return;
  said.size = true;
  report_message(w.report, font_label(w.fonts, font) + ": glyph " + std::to_string(glyph) +
                               " needs more than one PostScript user path can hold;"
                               " such characters are left as empty cells");
}

}  // namespace

bool glyph_load(PsWriter& w, int16_t font, const Character& c) {
  uint16_t glyph = 0;
  if (!font_glyph_of(w.fonts, font, c, &glyph)) return false;
  std::string why;
  switch (font_load_glyph(w.fonts, font, glyph, kPathPointsMax, w.loaded, &why)) {
    case GlyphLoad::ok: {
      // The path is built now, so that a glyph too large for one user path
      // is refused before anything of its character is written.
      const FontMetrics m = font_metrics(w.fonts, font);
      path_build(w.path, w.loaded, m.cell_width, m.cell_height);
      outline_clear(w.loaded);
      if (path_fits(w.path)) return true;
      font_refuse_glyph(w.fonts, font, glyph);
      report_too_large(w, font, glyph);
      glyph_release(w);
      return false;
    }
    case GlyphLoad::too_many_points:
      report_too_large(w, font, glyph);
      return false;
    case GlyphLoad::damaged: {
      FontReports& said = reports_of(w, font);
      if (!said.damage) {
        said.damage = true;
        report_message(w.report, font_label(w.fonts, font) + ": glyph " + std::to_string(glyph) +
                                     " is damaged (" + why +
                                     "); characters with damaged glyphs are left as empty cells");
      }
      return false;
    }
    case GlyphLoad::empty:
    case GlyphLoad::refused:
      return false;
  }
  return false;
}

void glyph_release(PsWriter& w) {
  outline_clear(w.loaded);
  path_clear(w.path);
}

namespace {

// Whether a scale written as the cell's scale is written reads as zero.
bool scale_reads_zero(double v, bool em) {
  char buf[kFixedBufferSize];
  const size_t len = em ? format_g6(buf, v) : format_fixed(buf, v, 3);
  // The text is judged, not the number: 0.0004 is written as 0.000 for a font box and reads as
  // zero, while for an em box it is written as 0.0004 and passes.
  for (size_t i = 0; i < len; ++i)
    if (buf[i] >= '1' && buf[i] <= '9') return false;
  return true;
}

}  // namespace

bool glyph_scale_writable_for(PsWriter& w, int16_t font) {
  // A font that is not open draws nothing, and has no cell to speak of.
  if (!font_is_open(w.fonts, font)) return false;
  const GlyphStyle& s = w.glyph;
  ScaleCheck& last = w.scale_check;
  const FontMetrics m = font_metrics(w.fonts, font);
  const double sx = static_cast<double>(s.cell_x) / m.cell_width;
  const double sy = static_cast<double>(s.cell_y) / m.cell_height;
  // Kept with the font and sizes so that glyph_scale_writable can answer for repeated characters
  // without formatting again. Both directions must pass: a 12 point cell over 30000 units is
  // 0.0004, refused for a font box.
  last = ScaleCheck{font, s.cell_x, s.cell_y,
                    !scale_reads_zero(sx, m.em_cell) && !scale_reads_zero(sy, m.em_cell)};
  if (!last.writable) {
    FontReports& said = reports_of(w, font);
    if (!said.scale) {
      said.scale = true;
      report_message(w.report,
                     font_label(w.fonts, font) + ": its cell of " + std::to_string(m.cell_width) +
                         " by " + std::to_string(m.cell_height) + " units cannot be drawn at " +
                         size_text(s.cell_x) + " by " + size_text(s.cell_y) +
                         " points (its scale would be written as 0); such characters are left as"
                         " empty cells");
    }
  }
  return last.writable;
}

namespace {

void append_fixed(std::string& to, double v, int decimals) {
  char buf[kFixedBufferSize];
  to.append(buf, format_fixed(buf, v, decimals));
}

// The scale of a cell: "%.3f" for a font box, as the Big5 fonts have
// always been written; six significant digits for an em box.
void append_scale(std::string& to, double v, bool em) {
  if (!em) {
    append_fixed(to, v, 3);
    return;
  }
  char buf[32];
  to.append(buf, format_g6(buf, v));
}

// What glyph_begin writes after the pen depends only on the sizes, the
// cell and the slant: it is formatted once for each combination met last.
const std::string& glyph_begin_tail(PsWriter& w, const FontMetrics& m) {
  const GlyphStyle& s = w.glyph;
  BeginTail& t = w.begin_tail;
  const double width = m.cell_width, height = m.cell_height;
  // The slant amounts are compared only when italic is on, as upright text does not contain them.
  // The rotation is not compared because the text holds the name rd, not its degrees.
  if (t.fx == s.cell_x && t.fy == s.cell_y && t.width == width && t.height == height &&
      t.em == m.em_cell && t.italic == s.italic &&
      (!s.italic || (t.italic_x == s.italic_x && t.italic_y == s.italic_y)))
    return t.text;
  t.fx = s.cell_x;
  t.fy = s.cell_y;
  t.width = width;
  t.height = height;
  t.em = m.em_cell;
  t.italic = s.italic;
  t.italic_x = s.italic_x;
  t.italic_y = s.italic_y;
  const double fx = s.cell_x, fy = s.cell_y;
  std::string& text = t.text;
  // Completes the pen position glyph_begin has just written. The origin then goes to the middle of
  // the cell, is turned by rd, and comes back by half a cell, so a 24 by 24 cell turns about (12,
  // 12).
  text = " tr ";
  append_fixed(text, fx / 2, 2);
  text += ' ';
  append_fixed(text, fy / 2, 2);
  text += " tr rd rt ";
  // The negation is taken on the integer size, so a size of 0 gives 0.00.
  append_fixed(text, static_cast<double>(-s.cell_x) / 2, 2);
  text += ' ';
  append_fixed(text, static_cast<double>(-s.cell_y) / 2, 2);
  text += " tr\ns ";
  append_scale(text, fx / width, m.em_cell);
  text += ' ';
  append_scale(text, fy / height, m.em_cell);
  text += " scale ";
  if (s.italic) {
    // The amounts are percentages: an italic_x of 20 gives 0.20 as the third entry, which moves a
    // point 10 units up by 2 units to the right; italic_y likewise raises points in proportion to
    // their x.
    text += "[1 ";
    append_fixed(text, s.italic_y / 100.0, 2);
    text += ' ';
    append_fixed(text, s.italic_x / 100.0, 2);
    text += " 1 0 0] concat\n";
  }
  text += '\n';
  return text;
}

}  // namespace

void glyph_begin(PsWriter& w, float x, float y, int16_t font) {
  Sink& o = w.sink;
  out_str(o, "s ");
  out_f2(o, x);
  out_char(o, ' ');
  out_f2(o, y);
  out_str(o, glyph_begin_tail(w, font_metrics(w.fonts, font)));
}

void glyph_define(PsWriter& w, int16_t font, CharCode c) {
  glyph_write_procedure(w.sink, w.path, font, c);
}

void glyph_draw(PsWriter& w, int16_t font, CharCode c) {
  char name[20];
  const size_t len = glyph_name_chars(name, font, c);
  name[len] = '\n';
  out_bytes(w.sink, name, len + 1);
}

void glyph_end(PsWriter& w) {
  out_str(w.sink, w.glyph.outlined ? " o r\n" : " u r\n");
  // Balances glyph_begin, which wrote two s: one r follows the paint above, and this one closes
  // the outer level around the pen position.
  out_str(w.sink, "r ");
}

bool draw_glyph(PsWriter& w, int16_t font, const Character& ch, float x, float y) {
  if (!glyph_scale_writable(w, font)) return false;
  const CharCode c = char_key(ch);
  if (glyph_defined(w.defined, font, c)) {
    glyph_begin(w, x, y, font);
    glyph_draw(w, font, c);
    glyph_end(w);
    return true;
  }
  if (!glyph_load(w, font, ch)) {
    // glyph_defined has already recorded the character, so a failed load must take it back;
    // otherwise the next occurrence would call a procedure that was not written.
    glyph_forget(w.defined, font, c);
    return false;
  }
  glyph_begin(w, x, y, font);
  glyph_define(w, font, c);
  glyph_draw(w, font, c);
  glyph_release(w);
  glyph_end(w);
  return true;
}

bool glyph_drawable_now(PsWriter& w, int16_t font, const Character& ch) {
  if (!glyph_scale_writable(w, font)) return false;
  const CharCode c = char_key(ch);
  if (glyph_in(w.defined, font, c) || glyph_in(w.loadable, font, c)) return true;
  if (!glyph_load(w, font, ch)) return false;
  glyph_release(w);
  // Recorded apart from w.defined, since nothing was written: an entry there would make draw_glyph
  // skip the definition.
  glyph_defined(w.loadable, font, c);
  return true;
}
