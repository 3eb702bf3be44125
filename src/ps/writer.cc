// The PostScript writer's calls: each the PostScript the page asks for,
// written by the functions of the room's files.
#include "ps/writer.h"

#include "base/sink.h"
#include "ps/glyphs.h"
#include "ps/gstate.h"
#include "ps/prologue.h"
#include "ps/runs.h"
#include "ps/type3.h"

void PsWriter::begin_pass(const PassRecord& counted) {
  // Pages that stand alone have every glyph of the document in the
  // prolog, packed by their uses; the default mode defines its glyphs
  // where they are first drawn.
  if (!options.type3_fonts) return;
  defined = counted.glyphs;
  defined.last_font = -1;
  defined.last_bits = nullptr;
  type3.glyph_uses = counted.uses;
  english_fonts_used = counted.english_fonts;
}

void PsWriter::begin_document(const DocumentInfo& info) {
  write_prologue(*this, info.title, info.command);
}

void PsWriter::end_document(int32_t pages) {
  write_trailer(*this, pages, options.no_showpage);
}

void PsWriter::begin_page(const PageStart& page) {
  // Pages that stand alone (-tp): a restart of the page (@tl, @tt) is no
  // new sheet and writes no page comment; a sheet is a save of its own,
  // whose set-up writes all it relies on that the prolog does not hold.
  const bool standalone = options.type3_fonts != 0;
  const bool sheet = !(standalone && page.restart);
  if (sheet) {
    out_str(sink, "%%Page: ");
    out_int(sink, page.number);
    out_char(sink, ' ');
    out_int(sink, page.number);
    out_char(sink, '\n');
  }
  if (standalone && sheet) out_str(sink, "%%BeginPageSetup\n/kps save def\n");
  if (!page.restart) out_str(sink, "pb\n");
  if (page.upside_down && page.landscape)
    out_str(sink, "hdlu\n");
  else if (page.upside_down)
    out_str(sink, "hdpu\n");
  else if (page.landscape)
    out_str(sink, "hdl\n");
  else
    out_str(sink, "hdp\n");
  // Vertical writing: the page turned a quarter clockwise on its sheet.
  if (page.vertical) {
    out_str(sink, "270 rt ");
    out_f2(sink, -(page.landscape ? options.paper_width : options.paper_length));
    out_str(sink, " 0 tr\n");
  }
  write_colour(*this, page.colour);
  select_english_font(*this, page.font);
  if (standalone) {
    if (sheet) write_definitions_since_prologue(*this, page.cell_x, page.cell_y, page.rotation);
    type3_page_start(*this);
    if (sheet) out_str(sink, "%%EndPageSetup\n");
  }
}

void PsWriter::end_page(bool showpage) {
  if (showpage) out_str(sink, "ft\n");
  // The sheet's save.
  if (options.type3_fonts) out_str(sink, "kps restore\n");
}

void PsWriter::set_english_font(const EnglishFont& font) {
  select_english_font(*this, font);
}

void PsWriter::set_colour(const Colour& colour) {
  write_colour(*this, colour);
}

void PsWriter::set_line_width(float width) {
  write_line_width(*this, width);
}

void PsWriter::set_glyph_rotation(int16_t degrees) {
  write_rotation(*this, degrees);
}

void PsWriter::set_cell_size(float cell_x, float cell_y) {
  define_grid_macro(*this, cell_x, cell_y);
}

void PsWriter::english_begin(float x, float y, bool outlined) {
  english_outlined = outlined;
  open_run(*this, x, y);
}

void PsWriter::english_byte(unsigned char byte) {
  put_run_char(*this, byte);
}

void PsWriter::english_glyph(const char* name) {
  put_run_glyph(*this, name);
}

void PsWriter::english_spaces(long n) {
  put_run_spaces(*this, n);
}

void PsWriter::english_end() {
  close_run(*this);
}

void PsWriter::grid_char(float x, float y, unsigned char byte, bool outlined) {
  if (options.type3_fonts) {
    put_grid_char(*this, x, y, byte, outlined);
    return;
  }
  // Every character a save, a move, a show and a restore of its own.
  if (byte == ' ') return;
  english_outlined = outlined;
  open_run(*this, x, y);
  put_run_char(*this, byte);
  close_run(*this);
}

void PsWriter::grid_end() {
  close_run(*this);
}

void PsWriter::centred_begin(float left, float right, double y) {
  out_f2(sink, left);
  out_char(sink, ' ');
  out_f2(sink, right);
  out_char(sink, ' ');
  out_f2(sink, y);
  out_str(sink, " (");
  centred_written_ = 0;
  centred_cut_ = false;
}

void PsWriter::centred_byte(unsigned char byte) {
  // One string, as cshow centres it: what passes a printer's string limit
  // is wider than any paper, and left out: the character that does not
  // fit and all after it.
  if (centred_cut_) return;
  const size_t need = string_char_bytes(byte);
  if (centred_written_ + need > kRunStringMax) {
    centred_cut_ = true;
    return;
  }
  centred_written_ += need;
  put_string_char(sink, byte);
}

void PsWriter::centred_end() {
  out_str(sink, ") cshow\n");
  if (centred_cut_)
    report_message(report, "A centred line is longer than 65535 bytes; the rest of it is left out");
}

bool PsWriter::chinese_glyph(int16_t font, const Character& c, float x, float y, float pitch,
                             const GlyphStyle& style) {
  glyph = style;
  if (options.type3_fonts) return type3_place_glyph(*this, font, c, x, y, pitch);
  return draw_glyph(*this, font, c, x, y);
}

void PsWriter::chinese_end() {
  close_run(*this);
}

bool PsWriter::glyph_drawable(int16_t font, const Character& c, const GlyphStyle& style) {
  glyph = style;
  return glyph_drawable_now(*this, font, c);
}

void PsWriter::line(float x1, float y1, float x2, float y2) {
  draw_segment(*this, x1, y1, x2, y2);
}

void PsWriter::polyline(float x1, float y1, float x2, float y2, float x3, float y3) {
  draw_polyline(*this, x1, y1, x2, y2, x3, y3);
}

namespace {

void out_point(Sink& out, float x, float y, const char* op) {
  out_f2(out, x);
  out_char(out, ' ');
  out_f2(out, y);
  out_char(out, ' ');
  out_str(out, op);
}

}  // namespace

void PsWriter::stroke_rect(float x1, float y1, float x2, float y2) {
  out_point(sink, x1, y1, "moveto ");
  out_point(sink, x1, y2, "lto ");
  out_point(sink, x2, y2, "lto ");
  out_point(sink, x2, y1, "lto ");
  out_str(sink, "closepath stroke\n");
}

void PsWriter::fill_rect(float x, float y, float width, float height) {
  out_point(sink, x, y, "moveto\n");
  out_f2(sink, width);
  out_str(sink, " 0 rlt 0 ");
  out_f2(sink, -height);
  out_str(sink, " rlt ");
  out_f2(sink, -width);
  out_str(sink, " 0 rlt closepath fill\n");
}

void PsWriter::grid_cell(float x, float y) {
  draw_grid_cell(*this, x, y);
}

void PsWriter::pass_through_begin(float x, float y) {
  out_point(sink, x, y, "moveto\n");
}

void PsWriter::pass_through_bytes(const char* data, size_t len) {
  out_bytes(sink, data, len);
}

void PsWriter::pass_through_end() {
  out_char(sink, '\n');
}

void PsWriter::eps_begin(const EpsPlacement& place) {
  out_str(sink, "ssp\n");
  // What the picture may leave behind, operands and dictionaries, is
  // taken away before the restore (as pictures are included everywhere).
  out_str(sink, "count /kec exch def countdictstack /ked exch def\n");
  if (place.sx != 1 || place.sy != 1) {
    out_f2(sink, place.sx);
    out_char(sink, ' ');
    out_f2(sink, place.sy);
    out_str(sink, " scale\n");
  }
  out_f2(sink, place.tx);
  out_char(sink, ' ');
  out_f2(sink, place.ty);
  out_str(sink, " tr\n");
  // A DSC line holds at most 255 characters: a long path is cut, as the
  // title is.
  out_str(sink, "%%BeginDocument: ");
  out_comment_text(sink, place.name, 255 - 17);
  out_char(sink, '\n');
}

void PsWriter::eps_bytes(const char* data, size_t len) {
  out_bytes(sink, data, len);
}

void PsWriter::eps_end(bool ended_line) {
  if (!ended_line) out_char(sink, '\n');
  out_str(sink,
          "%%EndDocument\ncount kec sub {pop} repeat countdictstack ked sub {end} repeat\nrsp\n");
}
