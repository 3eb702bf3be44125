#include "pdf/text.h"

#include <cmath>
#include <cstdlib>

#include "pdf/numbers.h"

namespace {

// How far a glyph may land from where it is asked to, in points.
constexpr double kTolerance = 0.006;

// How far a glyph's baseline may be from its line's, over the text size,
// for it to be shown on that line with a rise (an English run beside
// Chinese cells, whose baselines differ by a fraction of a point).
constexpr double kRiseMax = 0.25;

// The spacing a string's second glyph may teach it, over the text size.
constexpr double kLearnedSpacingMax = 0.5;

double put(std::string& out, double v, int decimals) {
  return pdf_number(out, v, decimals);
}

double rounded(double v, int decimals) {
  return pdf_rounded(v, decimals);
}

TextLinear written_linear(const TextLinear& m) {
  return TextLinear{rounded(m.a, 5), rounded(m.b, 5), rounded(m.c, 5), rounded(m.d, 5)};
}

// The text-space vector that the matrix takes to (x, y); false where it
// takes none (a matrix without an inverse).
bool solve(const TextLinear& m, double x, double y, double* tx, double* ty) {
  const double det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-9) return false;
  *tx = (m.d * x - m.c * y) / det;
  *ty = (m.a * y - m.b * x) / det;
  return true;
}

// The text-space advance along the line to where the next glyph goes,
// with the open string shown at `spacing`.
double along(const TextState& t, double spacing) {
  return t.advance + t.moved + t.string_advance + t.glyphs * spacing;
}

// The place, in user space, of text-space (x, the current rise).
void place_of(const TextState& t, double x, double* px, double* py) {
  *px = t.ox + t.linear.a * x + t.linear.c * t.rise;
  *py = t.oy + t.linear.b * x + t.linear.d * t.rise;
}

bool near(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) <= kTolerance && std::fabs(y1 - y2) <= kTolerance;
}

void close_codes(TextState& t) {
  if (t.codes.empty()) return;
  pdf_literal(t.array, t.codes);
  t.codes.clear();
}

void write_rise(TextState& t, std::string& out, double rise) {
  if (rise == t.rise) return;
  t.rise = put(out, rise, 3);
  out += " Ts\n";
}

void write_matrix(TextState& t, std::string& out, const TextLinear& m, double x, double y) {
  write_rise(t, out, 0);
  t.linear.a = put(out, m.a, 5);
  out += ' ';
  t.linear.b = put(out, m.b, 5);
  out += ' ';
  t.linear.c = put(out, m.c, 5);
  out += ' ';
  t.linear.d = put(out, m.d, 5);
  out += ' ';
  t.ox = put(out, x, 3);
  out += ' ';
  t.oy = put(out, y, 3);
  out += " Tm\n";
  t.has_matrix = true;
  t.advance = 0;
}

// A new line at (x, y): from the start of the line before, T* where it is
// the leading below it; false where the matrix cannot reach it.
bool new_line(TextState& t, std::string& out, double x, double y) {
  double tx = 0, ty = 0;
  if (!solve(t.linear, x - t.ox, y - t.oy, &tx, &ty)) return false;
  const double wx = rounded(tx, 3), wy = rounded(ty, 3);
  const double nx = t.ox + t.linear.a * wx + t.linear.c * wy;
  const double ny = t.oy + t.linear.b * wx + t.linear.d * wy;
  if (std::fabs(nx - x) > kTolerance || std::fabs(ny - y) > kTolerance) return false;
  write_rise(t, out, 0);
  if (wx == 0 && wy < 0 && -wy == t.leading) {
    out += "T*\n";
  } else if (wx == 0 && wy < 0) {
    out += "0 ";
    pdf_number(out, wy, 3);
    out += " TD\n";
    t.leading = -wy;
  } else {
    pdf_number(out, wx, 3);
    out += ' ';
    pdf_number(out, wy, 3);
    out += " Td\n";
  }
  t.ox = nx;
  t.oy = ny;
  t.advance = 0;
  return true;
}

// Moves along the line (and its baseline by a rise) to (x, y) inside the
// string's array; false where (x, y) is not on the line. Nothing is
// written until the move is known to land.
bool move_on_line(TextState& t, std::string& out, double x, double y, double size) {
  double tx = 0, ty = 0;
  if (!solve(t.linear, x - t.ox, y - t.oy, &tx, &ty)) return false;
  if (std::fabs(ty) > kRiseMax * std::fabs(size) || size == 0) return false;
  const double rise = rounded(ty, 3);
  // A new rise ends the string (the rise is no element of a TJ); the
  // glyph goes on from where the string ends either way.
  const bool new_rise = rise != t.rise;
  const double from = along(t, t.spacing_known ? t.string_spacing : t.spacing);
  const double shift = tx - from;
  // No move where the glyph lands without one.
  double n = rounded(-shift * 1000 / size, 2);
  {
    const double px = t.ox + t.linear.a * from + t.linear.c * rise;
    const double py = t.oy + t.linear.b * from + t.linear.d * rise;
    if (near(px, py, x, y)) n = 0;
  }
  const double moved = -n * size / 1000;
  const double px = t.ox + t.linear.a * (from + moved) + t.linear.c * rise;
  const double py = t.oy + t.linear.b * (from + moved) + t.linear.d * rise;
  if (!near(px, py, x, y)) return false;
  if (new_rise) {
    text_flush(t, out);
    write_rise(t, out, rise);
  }
  if (n == 0) return true;
  close_codes(t);
  if (!t.array.empty()) t.array += ' ';
  pdf_number(t.array, n, 2);
  t.moves = true;
  t.moved += moved;
  return true;
}

void append_codes(TextState& t, const GlyphShow& g) {
  if (g.two_bytes) t.codes += static_cast<char>(g.code >> 8);
  t.codes += static_cast<char>(g.code & 0xFF);
}

}  // namespace

void text_flush(TextState& t, std::string& out) {
  if (t.glyphs == 0) {
    t.array.clear();
    t.codes.clear();
    t.moves = false;
    t.moved = 0;
    return;
  }
  const double spacing = t.spacing_known ? t.string_spacing : t.spacing;
  if (spacing != t.spacing) {
    t.spacing = put(out, spacing, 4);
    out += " Tc ";
  }
  close_codes(t);
  if (t.moves) {
    out += '[';
    out += t.array;
    out += "] TJ\n";
  } else {
    out += t.array;
    out += " Tj\n";
  }
  t.advance += t.moved + t.string_advance + t.glyphs * t.spacing;
  t.array.clear();
  t.moves = false;
  t.moved = 0;
  t.glyphs = 0;
  t.string_advance = 0;
  t.spacing_known = false;
}

void text_end(TextState& t, std::string& out) {
  text_flush(t, out);
  if (!t.in_text) return;
  out += "ET\n";
  t.in_text = false;
  t.has_matrix = false;
}

void text_reset(TextState& t) {
  t.resource = -1;
  t.size = 0;
  t.spacing = 0;
  t.render = 0;
  t.rise = 0;
  t.leading = 0;
}

bool text_show(TextState& t, std::string& out, const GlyphShow& g) {
  if (g.size != t.asked_size) {
    t.asked_size = g.size;
    t.written_size = rounded(g.size, 4);
  }
  if (!(g.linear == t.asked_linear)) {
    t.asked_linear = g.linear;
    t.written_linear = written_linear(g.linear);
  }
  const double size = t.written_size;
  const TextLinear linear = t.written_linear;
  if (g.optional) {
    // Only onto the open string, where the glyph lands at its place with
    // the string's spacing.
    if (t.glyphs == 0 || !t.spacing_known || !t.in_text || !t.has_matrix ||
        t.resource != g.resource || t.size != size || t.render != g.render || !(t.linear == linear))
      return false;
    double px = 0, py = 0;
    place_of(t, along(t, t.string_spacing), &px, &py);
    if (!near(px, py, g.x, g.y)) return false;
  }
  if (!t.in_text) {
    out += "BT\n";
    t.in_text = true;
    t.has_matrix = false;
  }
  if (t.resource != g.resource || t.size != size) {
    text_flush(t, out);
    out += "/F";
    pdf_int(out, g.resource);
    out += ' ';
    t.size = put(out, size, 4);
    out += " Tf\n";
    t.resource = g.resource;
  }
  if (t.render != g.render) {
    text_flush(t, out);
    pdf_int(out, g.render);
    out += " Tr\n";
    t.render = g.render;
  }
  const double advance = g.width * size / 1000;
  // The spacing the glyph is shown with: from its pitch, or none.
  bool own_spacing = false;
  double spacing = 0;
  if (!g.placed || g.pitch < 0) {
    own_spacing = true;
  } else if (g.pitch > 0 && std::fabs(linear.b) < 1e-9 && std::fabs(linear.a) > 1e-9) {
    own_spacing = true;
    if (g.pitch != t.asked_pitch || advance != t.asked_advance || linear.a != t.asked_a) {
      t.asked_pitch = g.pitch;
      t.asked_advance = advance;
      t.asked_a = linear.a;
      t.pitch_spacing = rounded(g.pitch / linear.a - advance, 4);
    }
    spacing = t.pitch_spacing;
  }
  if (!t.has_matrix || !(t.linear == linear)) {
    text_flush(t, out);
    write_matrix(t, out, linear, g.x, g.y);
  } else if (g.placed) {
    // A string's spacing is one: a glyph of another spacing begins one of
    // its own.
    if (t.glyphs > 0 && t.spacing_known && own_spacing && spacing != t.string_spacing)
      text_flush(t, out);
    bool lands = false;
    if (t.glyphs == 1 && !t.spacing_known) {
      // The string's second glyph decides its spacing, where the two are on
      // one line of the matrix at most a small spacing apart.
      double tx = 0, ty = 0;
      if (solve(t.linear, g.x - t.ox, g.y - t.oy, &tx, &ty) &&
          std::fabs(ty - t.rise) * std::fabs(t.linear.d) < kTolerance) {
        const double learned = rounded(tx - t.advance - t.moved - t.string_advance, 4);
        if (std::fabs(learned) <= kLearnedSpacingMax * std::fabs(size)) {
          double px = 0, py = 0;
          place_of(t, along(t, learned), &px, &py);
          if (near(px, py, g.x, g.y)) {
            t.string_spacing = learned;
            t.spacing_known = true;
            lands = true;
          }
        }
      }
    } else {
      double px = 0, py = 0;
      place_of(t, along(t, t.spacing_known ? t.string_spacing : t.spacing), &px, &py);
      lands = near(px, py, g.x, g.y);
    }
    if (!lands && !move_on_line(t, out, g.x, g.y, size)) {
      text_flush(t, out);
      if (!new_line(t, out, g.x, g.y)) write_matrix(t, out, linear, g.x, g.y);
    }
  }
  append_codes(t, g);
  ++t.glyphs;
  t.string_advance += advance;
  if (t.glyphs == 1) {
    t.first_width = advance;
    if (own_spacing) {
      t.string_spacing = spacing;
      t.spacing_known = true;
    }
  }
  return true;
}
