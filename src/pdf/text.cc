#include "pdf/text.h"

#include <cmath>
#include <cstdlib>

#include "base/sink.h"
#include "pdf/numbers.h"

namespace {

// How far a glyph may land from where it is asked to, in points.
constexpr double kTolerance = 0.006;

// Appends v as pdf_number writes it and returns the value a reader takes
// from those digits.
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

void append_codes(TextState& t, const GlyphShow& g) {
  if (g.two_bytes) t.codes += static_cast<char>(g.code >> 8);
  t.codes += static_cast<char>(g.code & 0xFF);
}

void write_matrix(TextState& t, std::string& out, const TextLinear& m, double x, double y) {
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

// Moves the line's start to (x, y) with Td; false where the matrix cannot.
bool move_to(TextState& t, std::string& out, double x, double y) {
  double tx = 0, ty = 0;
  if (!solve(t.linear, x - t.ox, y - t.oy, &tx, &ty)) return false;
  const double wx = rounded(tx, 3), wy = rounded(ty, 3);
  const double nx = t.ox + t.linear.a * wx + t.linear.c * wy;
  const double ny = t.oy + t.linear.b * wx + t.linear.d * wy;
  if (std::fabs(nx - x) > kTolerance || std::fabs(ny - y) > kTolerance) return false;
  pdf_number(out, wx, 3);
  out += ' ';
  pdf_number(out, wy, 3);
  out += " Td\n";
  t.ox = nx;
  t.oy = ny;
  t.advance = 0;
  return true;
}

// Where the next glyph of the open string (or the first of the next) will
// be, given the spacing its string is shown with.
void predicted(const TextState& t, double spacing, double* x, double* y) {
  const double along = t.advance + t.string_advance + t.glyphs * spacing;
  *x = t.ox + t.linear.a * along;
  *y = t.oy + t.linear.b * along;
}

bool near(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) <= kTolerance && std::fabs(y1 - y2) <= kTolerance;
}

}  // namespace

void text_flush(TextState& t, std::string& out) {
  if (t.glyphs == 0) return;
  const double spacing = t.spacing_known ? t.string_spacing : t.spacing;
  if (spacing != t.spacing) {
    t.spacing = put(out, spacing, 4);
    out += " Tc ";
  }
  pdf_literal(out, t.codes);
  out += " Tj\n";
  t.advance += t.string_advance + t.glyphs * t.spacing;
  t.codes.clear();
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
}

void text_show(TextState& t, std::string& out, const GlyphShow& g) {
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
      return;
    double px = 0, py = 0;
    predicted(t, t.string_spacing, &px, &py);
    if (!near(px, py, g.x, g.y)) return;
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
  if (!t.has_matrix || !(t.linear == linear)) {
    text_flush(t, out);
    write_matrix(t, out, linear, g.x, g.y);
  } else if (g.placed) {
    bool lands = false;
    if (t.glyphs == 1 && !t.spacing_known) {
      // The string's second glyph decides its spacing, where the two are on
      // one line of the matrix.
      double tx = 0, ty = 0;
      if (solve(t.linear, g.x - t.ox, g.y - t.oy, &tx, &ty) && std::fabs(ty * t.linear.d) < kTolerance) {
        const double spacing = rounded(tx - t.advance - t.string_advance, 4);
        if (std::fabs(spacing) < 4 * std::fabs(size) + 1) {
          double px = 0, py = 0;
          predicted(t, spacing, &px, &py);
          if (near(px, py, g.x, g.y)) {
            t.string_spacing = spacing;
            t.spacing_known = true;
            lands = true;
          }
        }
      }
    } else {
      double px = 0, py = 0;
      predicted(t, t.spacing_known ? t.string_spacing : t.spacing, &px, &py);
      lands = near(px, py, g.x, g.y);
    }
    if (!lands) {
      text_flush(t, out);
      double px = 0, py = 0;
      predicted(t, t.spacing, &px, &py);
      if (!near(px, py, g.x, g.y) && !move_to(t, out, g.x, g.y)) write_matrix(t, out, linear, g.x, g.y);
    }
  }
  append_codes(t, g);
  ++t.glyphs;
  t.string_advance += advance;
  if (t.glyphs == 1) {
    t.first_width = advance;
    if (!g.placed || g.pitch < 0) {
      t.string_spacing = 0;
      t.spacing_known = true;
    } else if (g.pitch > 0 && std::fabs(t.linear.b) < 1e-9 && std::fabs(t.linear.a) > 1e-9) {
      t.string_spacing = rounded(g.pitch / t.linear.a - advance, 4);
      t.spacing_known = true;
    }
  }
}
