// The PDF writer's calls: pages, their content, and what is left out.
#include "pdf/writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "fonts/english_faces.h"
#include "pdf/numbers.h"
#include "pdf/tounicode.h"

namespace {

// No glyph of a font has more points than this (a TrueType glyph holds at
// most 65535).
constexpr size_t kGlyphPointsMax = 1 << 20;

// An affine map, x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// first applied after second.
Affine compose(const Affine& first, const Affine& second) {
  return Affine{first.a * second.a + first.c * second.b,
                first.b * second.a + first.d * second.b,
                first.a * second.c + first.c * second.d,
                first.b * second.c + first.d * second.d,
                first.a * second.e + first.c * second.f + first.e,
                first.b * second.e + first.d * second.f + first.f};
}

Affine translate(double x, double y) {
  return Affine{1, 0, 0, 1, x, y};
}

void coord(std::string& out, double v) {
  pdf_number(out, v, 2);
}

void point(std::string& out, double x, double y, const char* op) {
  coord(out, x);
  out += ' ';
  coord(out, y);
  out += ' ';
  out += op;
}

// The map a page start's orientation gives its user space on the sheet,
// as the PostScript pages turn it (a landscape page is the sheet's width
// turned; upside down is half a turn), followed, on a sheet whose MediaBox
// is landscape, by the turn back from the portrait sheet.
Affine orientation(const PdfWriter& w, const PageStart& p) {
  const double W = w.options.paper_width, L = w.options.paper_length;
  Affine m;
  if (p.upside_down && p.landscape)
    m = Affine{0, 1, -1, 0, W, 0};
  else if (p.upside_down)
    m = Affine{-1, 0, 0, -1, W, L};
  else if (p.landscape)
    m = Affine{0, -1, 1, 0, 0, L};
  // Vertical writing: the page turned a quarter clockwise on its sheet.
  if (p.vertical) m = compose(m, Affine{0, -1, 1, 0, 0, p.landscape ? W : L});
  if (w.page.landscape) m = compose(Affine{0, 1, -1, 0, L, 0}, m);
  return m;
}

void write_colour(std::string& out, const Colour& c) {
  if (c.rgb) {
    std::string rgb;
    pdf_number(rgb, c.red / 100.0, 2);
    rgb += ' ';
    pdf_number(rgb, c.green / 100.0, 2);
    rgb += ' ';
    pdf_number(rgb, c.blue / 100.0, 2);
    out += rgb + " rg " + rgb + " RG\n";
  } else {
    std::string g;
    pdf_number(g, c.gray / 100.0, 2);
    out += g + " g " + g + " G\n";
  }
}

// Gives the content's state the line width, where it has another (the
// glyphs gathered so far shown first: a stroked glyph takes the width it
// is shown with).
void use_width(PdfWriter& w, double width) {
  const double written = pdf_rounded(width, 4);
  if (written == w.page.content_width) return;
  text_flush(w.text, w.page.content);
  pdf_number(w.page.content, width, 4);
  w.page.content += " w\n";
  w.page.content_width = written;
}

// Ends any text object before a path, in the line width of lines.
void begin_path(PdfWriter& w) {
  w.page.drawn = true;
  text_end(w.text, w.page.content);
  use_width(w, w.page.line_width);
}

std::string pdf_date(int64_t seconds) {
  char date[32] = "";
  const time_t when = static_cast<time_t>(seconds);
  struct tm utc;
  if (::gmtime_r(&when, &utc) != nullptr) std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
  return date;
}

// ---- English text -------------------------------------------------------------------

// The face of the current English font, opened on first use (its
// messages said then).
int16_t english_face(PdfWriter& w) {
  PdfEnglish& e = w.english;
  if (e.face >= 0) return e.face;
  EnglishFaceOpened opened = english_face_open(w.fonts, e.font.name);
  for (const std::string& line : opened.messages) w.messages.push_back(line);
  e.face = opened.face;
  return e.face;
}

// The font and the code of an English glyph.
struct EnglishCode {
  PdfFont* font = nullptr;
  Shown shown;
};

EnglishCode english_code(PdfWriter& w, int16_t face, uint16_t glyph) {
  EnglishCode r;
  PdfFont& font = embed_english_font(w.embedded, w.file, w.fonts, face, glyph);
  r.font = &font;
  const Outline* outline = nullptr;
  if (font.form == EmbedForm::type3) {
    std::string why;
    if (english_face_outline(w.fonts, face, glyph, w.loaded, &why) == GlyphLoad::ok)
      outline = &w.loaded;
    else
      w.loaded.segments.clear(), outline = &w.loaded;
  }
  const CodeAsked asked =
      embed_code(font, w.file, w.fonts, glyph, english_face_unicode(w.fonts, face, glyph), outline);
  r.shown = Shown{asked.code, asked.width};
  return r;
}

bool show_english(PdfWriter& w, PdfFont& font, const Shown& shown, bool placed, double x, double y,
                  double pitch, bool outlined, int32_t grid = 0, bool optional = false) {
  if (shown.code < 0) return false;
  if (!optional) w.page.drawn = true;
  GlyphShow g;
  g.size = w.english.font.size;
  g.render = outlined && font.form != EmbedForm::type3 ? 1 : 0;
  g.placed = placed;
  g.x = x;
  g.y = y;
  g.pitch = pitch;
  g.width = shown.width;
  if (font.form == EmbedForm::type3) {
    const Type3Part& part =
        embed_type3_part(w.embedded, font, w.file, static_cast<uint32_t>(shown.code), outlined);
    g.resource = part.resource;
    g.code = static_cast<uint16_t>(shown.code & 0xFF);
    g.two_bytes = false;
  } else {
    g.resource = grid != 0 ? grid : font.resource;
    if (grid != 0) g.width = font.grid_width;
    g.code = static_cast<uint16_t>(shown.code);
    g.two_bytes = code_length(embed_code_space(font), g.code) == 2;
  }
  g.optional = optional;
  return text_show(w.text, w.page.content, g);
}

// The code of a byte in the current English font.
EnglishCode english_byte_code(PdfWriter& w, unsigned char byte) {
  const int16_t face = english_face(w);
  EnglishCode r;
  if (face < 0) return r;
  const uint16_t glyph = english_face_glyph_of_byte(w.fonts, face, byte, w.facts.unicode_text);
  if (w.english_face_met != face || w.english_font_met == nullptr) {
    w.english_font_met = &embed_english_font(w.embedded, w.file, w.fonts, face, glyph);
    w.english_face_met = face;
  }
  PdfFont& font = *w.english_font_met;
  if (font.by_byte.empty()) font.by_byte.resize(256);
  Shown& cached = font.by_byte[byte];
  if (cached.code >= 0 || cached.width < 0) {
    r.font = &font;
    r.shown = cached;
    return r;
  }
  r = english_code(w, face, glyph);
  font.by_byte[byte] = r.shown;
  if (r.shown.code < 0) font.by_byte[byte].width = -1;  // asked, and none
  return r;
}

// The pen after the text shown so far, in user space.
void text_pen(const TextState& t, double* x, double* y) {
  *x = t.ox + t.linear.a * t.advance;
  *y = t.oy + t.linear.b * t.advance;
}

// ---- Chinese glyphs -----------------------------------------------------------------

// What the cell's transform does to a glyph of the font, as the PostScript
// pages draw it: the cell scaled from the font's cell, slanted, turned
// about its centre, at (x, y); here from the font's own units (the
// outline's origin the font's, not the cell's).
Affine glyph_matrix(const PdfWriter& w, int16_t font, float x, float y, const GlyphStyle& s) {
  const FontMetrics m = font_metrics(w.fonts, font);
  const FontSlot& slot = font_slot(w.fonts, font);
  const double fx = s.cell_x, fy = s.cell_y;
  const double sx = m.cell_width > 0 ? fx / m.cell_width : 0;
  const double sy = m.cell_height > 0 ? fy / m.cell_height : 0;
  Affine t = translate(x + fx / 2, y + fy / 2);
  if (s.rotation != 0) {
    const double r = s.rotation * M_PI / 180;
    t = compose(t, Affine{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0});
  }
  t = compose(t, translate(-fx / 2, -fy / 2));
  t = compose(t, Affine{sx, 0, 0, sy, 0, 0});
  if (s.italic) t = compose(t, Affine{1, s.italic_y / 100.0, s.italic_x / 100.0, 1, 0, 0});
  t = compose(t, translate(-slot.cell_x, -slot.cell_y));
  return t;
}

// Whether the cell of the font can be drawn at the style's size: as the
// PostScript pages have it, a scale that would be written as zero is not
// (the characters are left to the fallback fonts, or counted missing).
bool scale_drawable(PdfWriter& w, int16_t font, const GlyphStyle& s) {
  // A font that is not open draws nothing, and has no cell to speak of.
  if (!font_is_open(w.fonts, font)) return false;
  PdfWriter::FontSaid& said = w.said[static_cast<size_t>(font)];
  if (said.checked && said.fx == s.cell_x && said.fy == s.cell_y) return said.writable;
  const FontMetrics m = font_metrics(w.fonts, font);
  auto reads_zero = [&m](double v) {
    char buf[kFixedBufferSize];
    const size_t len = m.em_cell ? format_g6(buf, v) : format_fixed(buf, v, 3);
    for (size_t i = 0; i < len; ++i)
      if (buf[i] >= '1' && buf[i] <= '9') return false;
    return true;
  };
  const bool writable = m.cell_width > 0 && m.cell_height > 0 &&
                        !reads_zero(static_cast<double>(s.cell_x) / m.cell_width) &&
                        !reads_zero(static_cast<double>(s.cell_y) / m.cell_height);
  said.checked = true;
  said.fx = s.cell_x;
  said.fy = s.cell_y;
  said.writable = writable;
  if (!writable && !said.scale) {
    said.scale = true;
    w.messages.push_back(font_label(w.fonts, font) + ": its cell of " +
                         std::to_string(m.cell_width) + " by " + std::to_string(m.cell_height) +
                         " units cannot be drawn at " + size_text(s.cell_x) + " by " +
                         size_text(s.cell_y) +
                         " points (its scale would be written as 0); such characters are"
                         " left as empty cells");
  }
  return writable;
}

// How wide a Chinese font's glyphs are, in thousandths of its em: as far
// as one cell is from the next in the style the document starts with, so
// that an extractor finds no gap between the characters of a line (the
// glyphs' own advances, narrower than the cells by the spacing between
// them, would leave one it reads as a blank). Cells of other sizes and
// spacings are shown at their pitch all the same.
double cell_width(const PdfWriter& w, int16_t font) {
  const Style& s = w.options.style;
  const FontMetrics m = font_metrics(w.fonts, font);
  const FontSlot& slot = font_slot(w.fonts, font);
  if (s.font_size_x <= 0 || m.cell_width == 0 || slot.units_per_em == 0) return 0;
  const double pitch = s.font_size_x + s.dist_x;
  const double em = static_cast<double>(s.font_size_x) * slot.units_per_em / m.cell_width;
  const double width = 1000 * pitch / em;
  return width > 0 && width < 100000 ? width : 0;
}

// What the font has for the character: asked of the font the first time
// (the glyph looked up and its outline read, which also tells whether it
// can be drawn), then remembered.
Shown find_chinese_slow(PdfWriter& w, int16_t font, const Character& c);

Shown find_chinese(PdfWriter& w, int16_t font, const Character& c) {
  const CharCode key = char_key(c);
  if (is_big5_char(key)) {
    std::vector<PdfWriter::Found>& table = w.chinese_big5[static_cast<size_t>(font)];
    if (table.empty()) table.resize(0x10000);
    PdfWriter::Found& f = table[key];
    if (f.code == -2) {
      const Shown shown = find_chinese_slow(w, font, c);
      f.code = shown.code;
      f.width = static_cast<float>(shown.width);
    }
    return Shown{f.code, f.width};
  }
  auto& found = w.chinese_found[static_cast<size_t>(font)];
  const auto it = found.find(key);
  if (it != found.end()) return it->second;
  const Shown shown = find_chinese_slow(w, font, c);
  found.emplace(key, shown);
  return shown;
}

// Whether the font has a glyph for the character that draws nothing.
bool draws_nothing(PdfWriter& w, int16_t font, const Character& c) {
  uint16_t glyph = 0;
  std::string why;
  if (!font_glyph_of(w.fonts, font, c, &glyph)) return false;
  switch (font_load_glyph(w.fonts, font, glyph, kGlyphPointsMax, w.loaded, &why)) {
    case GlyphLoad::empty:
      return true;
    case GlyphLoad::ok:
      return w.loaded.segments.empty();
    default:
      return false;
  }
}

Shown find_chinese_slow(PdfWriter& w, int16_t font, const Character& c) {
  const CharCode key = char_key(c);
  Shown shown;
  uint16_t glyph = 0;
  if (font_glyph_of(w.fonts, font, c, &glyph)) {
    std::string why;
    GlyphLoad load = font_load_glyph(w.fonts, font, glyph, kGlyphPointsMax, w.loaded, &why);
    // The ideographic space's glyph is shown, though it draws nothing (it
    // is asked for only when draws_nothing found it so; a glyph found empty
    // is refused when asked for again).
    if ((load == GlyphLoad::empty || load == GlyphLoad::refused) && key == CharCode{0xA140}) {
      outline_clear(w.loaded);
      load = GlyphLoad::ok;
    }
    switch (load) {
      case GlyphLoad::ok: {
        PdfFont& f =
            embed_chinese_font(w.embedded, w.file, w.fonts, font, glyph, cell_width(w, font));
        const uint32_t cp = c.code_point != 0 ? c.code_point : char_unicode(key);
        const CodeAsked asked = embed_code(f, w.file, w.fonts, glyph, cp, &w.loaded);
        shown = Shown{asked.code, asked.width};
        break;
      }
      case GlyphLoad::damaged: {
        PdfWriter::FontSaid& said = w.said[static_cast<size_t>(font)];
        if (!said.damage) {
          said.damage = true;
          w.messages.push_back(font_label(w.fonts, font) + ": glyph " + std::to_string(glyph) +
                               " is damaged (" + why +
                               "); characters with damaged glyphs are left as empty cells");
        }
        break;
      }
      case GlyphLoad::empty:
      case GlyphLoad::too_many_points:
      case GlyphLoad::refused:
        break;
    }
    outline_clear(w.loaded);
  }
  return shown;
}

}  // namespace

// ---- The document -------------------------------------------------------------------

unsigned pdf_workers() {
  const unsigned n = std::thread::hardware_concurrency();
  return n <= 1 ? 0 : std::min(n - 1, 4u);
}

void PdfWriter::begin_pass(const PassRecord&) {}

void PdfWriter::begin_document(const DocumentInfo& info) {
  title = info.title;
  pdf_raw(file, "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  pages_root = pdf_reserve(file);
  resources = pdf_reserve(file);
  cell_x = options.style.font_size_x;
  cell_y = options.style.font_size_y;
}

void PdfWriter::end_document(int32_t) {
  if (document_ended) return;
  document_ended = true;
  if (page.open) end_page(true);
  if (page_objects.empty()) {
    // A document without a page is no PDF: one blank sheet.
    PageStart blank;
    blank.colour.rgb = false;
    begin_page(blank);
    end_page(true);
  }
  // The lookups of the pages given back before the subsets are made (the
  // document's peak of memory).
  for (std::vector<Found>& table : chinese_big5) std::vector<Found>().swap(table);
  for (auto& found : chinese_found) std::unordered_map<CharCode, Shown>().swap(found);
  embed_write_all(embedded, file, fonts, resources);
  std::string kids = "<</Type /Pages /Kids [";
  for (size_t i = 0; i < page_objects.size(); ++i) {
    if (i > 0) kids += ' ';
    pdf_int(kids, page_objects[i]);
    kids += " 0 R";
  }
  kids += "] /Count ";
  pdf_int(kids, static_cast<int64_t>(page_objects.size()));
  kids += ">>";
  pdf_object(file, pages_root, kids);
  const uint32_t catalog = pdf_reserve(file);
  std::string root = "<</Type /Catalog /Pages ";
  pdf_int(root, pages_root);
  root += " 0 R";
  if (chinese_drawn) root += " /Lang (zh-TW)";
  root += ">>";
  pdf_object(file, catalog, root);
  const uint32_t info = pdf_reserve(file);
  std::string dict = "<</Title ";
  pdf_text_string(dict, title);
  dict += " /Creator (KIVO 1.30) /Producer (KIVO 1.30) /CreationDate (";
  dict += pdf_date(facts.creation_time);
  dict += ")>>";
  pdf_object(file, info, dict);
  pdf_finish(file, catalog, info);
}

std::vector<std::string> PdfWriter::closing_lines() const {
  std::vector<std::string> lines = messages;
  if (pass_through_count > 0) {
    const bool one = pass_through_count == 1;
    lines.push_back(std::to_string(pass_through_count) + " PostScript pass-through code" +
                    (one ? "" : "s") + " (@ip) left out of the PDF; -of ps keeps " +
                    (one ? "it" : "them"));
  }
  if (!pictures.empty()) {
    const bool one = pictures.size() == 1;
    std::string line = std::to_string(pictures.size()) + " EPS picture" + (one ? "" : "s") +
                       " (@if) not drawn in the PDF, " + (one ? "its place" : "their places") +
                       " left blank:";
    std::vector<std::string> names;
    for (const std::string& name : pictures) {
      bool seen = false;
      for (const std::string& n : names) seen |= n == name;
      if (!seen) names.push_back(name);
    }
    for (size_t i = 0; i < names.size() && i < 5; ++i) line += (i == 0 ? " " : ", ") + names[i];
    if (names.size() > 5) line += " and " + std::to_string(names.size() - 5) + " more";
    line += one ? "; -of ps draws it" : "; -of ps draws them";
    lines.push_back(line);
  }
  lines.insert(lines.end(), embedded.notes.begin(), embedded.notes.end());
  return lines;
}

// ---- Pages ----------------------------------------------------------------------------

void PdfWriter::begin_page(const PageStart& p) {
  std::string& out = page.content;
  // A restart that turns a sheet nothing has been drawn on yet (@tl at the
  // top of a page) makes it the sheet of its new orientation.
  const bool turned_blank = p.restart && page.open && !page.drawn && p.landscape != page.landscape;
  if (!p.restart || !page.open || turned_blank) {
    if (page.open && !turned_blank) end_page(true);
    page.open = true;
    page.drawn = false;
    page.landscape = p.landscape;
    page.width = p.landscape ? options.paper_length : options.paper_width;
    page.height = p.landscape ? options.paper_width : options.paper_length;
    out.clear();
    text = TextState{};
    // The paper's colour, where it is not white.
    const bool white =
        options.paper_rgb == 1
            ? options.paper_red == 100 && options.paper_green == 100 && options.paper_blue == 100
            : options.paper_gray == 100;
    if (!white) {
      Colour paper;
      paper.rgb = options.paper_rgb == 1;
      paper.red = options.paper_red;
      paper.green = options.paper_green;
      paper.blue = options.paper_blue;
      paper.gray = options.paper_gray;
      write_colour(out, paper);
      out += "0 0 ";
      coord(out, page.width);
      out += ' ';
      coord(out, page.height);
      out += " re f\n";
    }
  } else {
    text_end(text, out);
    if (page.segment_open) out += "Q\n";
    text_reset(text);
  }
  // Each start of the sheet: the orientation's matrix, the colour, the
  // line width back to 1, the English font.
  out += "q\n";
  page.segment_open = true;
  const Affine m = orientation(*this, p);
  if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1 || m.e != 0 || m.f != 0) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
      coord(out, v);
      out += ' ';
    }
    out += "cm\n";
  }
  write_colour(out, p.colour);
  page.line_width = 1;
  page.content_width = 1;
  set_english_font(p.font);
  cell_x = p.cell_x;
  cell_y = p.cell_y;
}

void PdfWriter::end_page(bool) {
  if (!page.open) return;
  std::string& out = page.content;
  text_end(text, out);
  if (page.segment_open) out += "Q\n";
  page.segment_open = false;
  const uint32_t content = pdf_reserve(file);
  pdf_stream(file, content, "", std::move(out));
  const uint32_t number = pdf_reserve(file);
  std::string dict = "<</Type /Page /Parent ";
  pdf_int(dict, pages_root);
  dict += " 0 R /MediaBox [0 0 ";
  coord(dict, page.width);
  dict += ' ';
  coord(dict, page.height);
  dict += "] /Resources ";
  pdf_int(dict, resources);
  dict += " 0 R /Contents ";
  pdf_int(dict, content);
  dict += " 0 R>>";
  pdf_object(file, number, dict);
  page_objects.push_back(number);
  page.open = false;
  out.clear();
  text = TextState{};
}

// ---- State ----------------------------------------------------------------------------

void PdfWriter::set_english_font(const EnglishFont& font) {
  if (font.name != english.font.name) english.face = -1;
  english.font = font;
}

void PdfWriter::set_colour(const Colour& colour) {
  text_flush(text, page.content);
  write_colour(page.content, colour);
}

void PdfWriter::set_line_width(float width) {
  page.line_width = width;
}

void PdfWriter::set_glyph_rotation(int16_t) {}

void PdfWriter::set_cell_size(float x, float y) {
  cell_x = x;
  cell_y = y;
}

// ---- English text ---------------------------------------------------------------------

void PdfWriter::english_begin(float x, float y, bool outlined) {
  english.outlined = outlined;
  english.first = true;
  english.moved_blank = false;
  english.x = x;
  english.y = y + options.style.font_size_y / 12.0;
}

void PdfWriter::english_byte(unsigned char byte) {
  const EnglishCode c = english_byte_code(*this, byte);
  if (c.font == nullptr || c.shown.code < 0) return;
  if (byte == ' ' && english.first) {
    // A run's leading blank draws nothing: it is shown where it goes on a
    // string of its font, else the pen moves on, and the gap it leaves
    // reads as the blank it is. A second one is shown, the run's string
    // begun with it: a gap of two blanks or more reads as the space
    // between columns.
    const bool drawn = page.drawn;
    const bool shown = show_english(*this, *c.font, c.shown, true, english.x, english.y, -1,
                                    english.outlined, 0, !english.moved_blank);
    page.drawn = drawn;  // a blank draws nothing
    if (shown) {
      english.first = false;
    } else {
      english.x += c.shown.width * english.font.size / 1000;
      english.moved_blank = true;
    }
    return;
  }
  if (english.outlined) use_width(*this, page.line_width);
  show_english(*this, *c.font, c.shown, english.first, english.x, english.y, -1, english.outlined);
  english.first = false;
}

void PdfWriter::english_glyph(const char* name) {
  const int16_t face = english_face(*this);
  if (face < 0) return;
  const uint16_t glyph = english_face_glyph_named(fonts, face, name);
  PdfFont& font = embed_english_font(embedded, file, fonts, face, glyph);
  auto it = font.by_name.find(name);
  Shown shown;
  if (it != font.by_name.end()) {
    shown = it->second;
  } else {
    shown = english_code(*this, face, glyph).shown;
    font.by_name.emplace(name, shown);
  }
  if (shown.code < 0) return;
  if (english.outlined) use_width(*this, page.line_width);
  show_english(*this, font, shown, english.first, english.x, english.y, -1, english.outlined);
  english.first = false;
}

void PdfWriter::english_spaces(long n) {
  if (n <= 256) {
    for (long i = 0; i < n; ++i) english_byte(' ');
    return;
  }
  // The pen moved as far as n spaces would move it.
  const EnglishCode space = english_byte_code(*this, ' ');
  const double width = space.font != nullptr && space.shown.code >= 0 ? space.shown.width : 0;
  const double move = static_cast<double>(n) * width * english.font.size / 1000;
  if (!english.first) {
    text_flush(text, page.content);
    text_pen(text, &english.x, &english.y);
  }
  english.x += move;
  english.first = true;
  english.moved_blank = true;
}

void PdfWriter::english_end() {
  text_flush(text, page.content);
}

void PdfWriter::grid_char(float x, float y, unsigned char byte, bool outlined) {
  const EnglishCode c = english_byte_code(*this, byte);
  if (c.font == nullptr || c.shown.code < 0) return;
  // The grid's characters in the font whose glyphs are as wide as its
  // cells: a line's characters one string, without gaps. A blank draws
  // nothing, and is shown only inside a line's string.
  const Style& s = options.style;
  const double cell = s.dist_x + (static_cast<double>(s.font_size_x) - s.dist_x) / 2;
  const float size = english.font.size;
  const int32_t grid = size > 0 ? embed_grid_font(embedded, *c.font, file, 1000 * cell / size) : 0;
  if (outlined) use_width(*this, page.line_width);
  // A blank is shown only where it goes on the open string, but for a
  // second one in a row: two cells without a glyph read as the space
  // between columns.
  const bool blank = byte == ' ';
  const bool drawn = page.drawn;
  const bool shown =
      show_english(*this, *c.font, c.shown, true, x, y + options.style.font_size_y / 12.0, cell,
                   outlined, grid, blank && !grid_moved_blank);
  if (blank) page.drawn = drawn;  // a blank draws nothing
  grid_moved_blank = blank && !shown;
}

void PdfWriter::grid_end() {
  text_flush(text, page.content);
  grid_moved_blank = false;
}

void PdfWriter::centred_begin(float left, float right, double y) {
  english.centred.clear();
  english.centred_left = left;
  english.centred_right = right;
  english.centred_y = y;
}

void PdfWriter::centred_byte(unsigned char byte) {
  english.centred += static_cast<char>(byte);
}

void PdfWriter::centred_end() {
  std::vector<EnglishCode> codes;
  double width = 0;
  for (unsigned char byte : english.centred) {
    const EnglishCode c = english_byte_code(*this, byte);
    if (c.font == nullptr || c.shown.code < 0) continue;
    codes.push_back(c);
    width += c.shown.width * english.font.size / 1000;
  }
  const double x = (english.centred_left + english.centred_right - width) / 2;
  bool first = true;
  for (const EnglishCode& c : codes) {
    show_english(*this, *c.font, c.shown, first, x, english.centred_y, -1, false);
    first = false;
  }
  text_flush(text, page.content);
  english.centred.clear();
}

// ---- Chinese glyphs ------------------------------------------------------------------

bool PdfWriter::chinese_glyph(int16_t font, const Character& c, float x, float y, float pitch,
                              const GlyphStyle& style) {
  if (font < 0 || font >= kFontSlotCount) return false;
  if (!scale_drawable(*this, font, style)) return false;
  const Shown shown = find_chinese(*this, font, c);
  if (shown.code < 0) return false;
  const auto at = embedded.chinese.find(font);
  if (at == embedded.chinese.end()) return false;
  PdfFont& f = embedded.fonts[at->second];
  CellTransform& k = cell_transform;
  const GlyphStyle& s = k.style;
  if (k.font != font || s.cell_x != style.cell_x || s.cell_y != style.cell_y ||
      s.italic != style.italic || s.italic_x != style.italic_x || s.italic_y != style.italic_y ||
      s.rotation != style.rotation) {
    const Affine m = glyph_matrix(*this, font, 0, 0, style);
    const double upm = f.program.units_per_em > 0 ? f.program.units_per_em : 1000;
    // The text size: the em's height on the page; the matrix the rest.
    double size = std::fabs(m.d) * upm;
    if (size < 1e-4) size = upm;
    k = CellTransform{
        font,
        style,
        m.a,
        m.b,
        m.c,
        m.d,
        m.e,
        m.f,
        size,
        TextLinear{m.a * upm / size, m.b * upm / size, m.c * upm / size, m.d * upm / size},
        std::fabs(m.b) < 1e-12};
  }
  GlyphShow g;
  g.size = k.size;
  g.linear = k.linear;
  // The pen moves the transform's origin, nothing else.
  g.x = x + k.e;
  g.y = y + k.f;
  g.pitch = k.upright ? pitch : 0;
  g.width = shown.width;
  if (f.form == EmbedForm::type3) {
    if (style.outlined) use_width(*this, page.line_width);
    const Type3Part& part =
        embed_type3_part(embedded, f, file, static_cast<uint32_t>(shown.code), style.outlined);
    g.resource = part.resource;
    g.code = static_cast<uint16_t>(shown.code & 0xFF);
    g.two_bytes = false;
  } else {
    // A stroked glyph's line: the PostScript pages stroke it in the glyph's
    // scale, a few hundredths of a point wide, which every device draws as
    // its thinnest line; so does a line width of 0 (stroked as text, the
    // line width is the page's, not the glyph's, and the page's line width
    // would draw the outline as heavy as bold).
    if (style.outlined) use_width(*this, 0);
    g.resource = f.resource;
    g.code = static_cast<uint16_t>(shown.code);
    g.two_bytes = code_length(embed_code_space(f), g.code) == 2;
    g.render = style.outlined ? 1 : 0;
  }
  text_show(text, page.content, g);
  chinese_drawn = true;
  page.drawn = true;
  return true;
}

void PdfWriter::ideographic_space(int16_t font, const Character& c, float x, float y, float pitch,
                                  const GlyphStyle& style) {
  // The font's glyph of the ideographic space where it draws nothing, so
  // that the line reads on through the blank (a gap of a cell an extractor
  // takes for the space between columns).
  if (font < 0 || font >= kFontSlotCount) return;
  int8_t& blank = blank_space_glyph[static_cast<size_t>(font)];
  if (blank < 0) blank = draws_nothing(*this, font, c) ? 1 : 0;
  if (blank == 0) return;
  const bool drawn = page.drawn;
  chinese_glyph(font, c, x, y, pitch, style);
  page.drawn = drawn;
}

void PdfWriter::chinese_end() {
  text_flush(text, page.content);
}

bool PdfWriter::glyph_drawable(int16_t font, const Character& c, const GlyphStyle& style) {
  if (font < 0 || font >= kFontSlotCount) return false;
  if (!scale_drawable(*this, font, style)) return false;
  return find_chinese(*this, font, c).code >= 0;
}

// ---- Lines and boxes ----------------------------------------------------------------

void PdfWriter::line(float x1, float y1, float x2, float y2) {
  begin_path(*this);
  std::string& out = page.content;
  point(out, x1, y1, "m ");
  point(out, x2, y2, "l S\n");
}

void PdfWriter::polyline(float x1, float y1, float x2, float y2, float x3, float y3) {
  begin_path(*this);
  std::string& out = page.content;
  point(out, x1, y1, "m ");
  point(out, x2, y2, "l ");
  point(out, x3, y3, "l S\n");
}

void PdfWriter::stroke_rect(float x1, float y1, float x2, float y2) {
  begin_path(*this);
  std::string& out = page.content;
  point(out, x1, y1, "m ");
  point(out, x1, y2, "l ");
  point(out, x2, y2, "l ");
  point(out, x2, y1, "l h S\n");
}

void PdfWriter::fill_rect(float x, float y, float width, float height) {
  begin_path(*this);
  std::string& out = page.content;
  // As the PostScript pages draw it: down and to the right from (x, y).
  const float x2 = x + width, y2 = y + -height;
  point(out, x, y, "m ");
  point(out, x2, y, "l ");
  point(out, x2, y2, "l ");
  point(out, x, y2, "l h f\n");
}

void PdfWriter::grid_cell(float x, float y) {
  begin_path(*this);
  std::string& out = page.content;
  const double x2 = static_cast<double>(x) + cell_x, y2 = static_cast<double>(y) + cell_y;
  point(out, x, y, "m ");
  point(out, x2, y, "l ");
  point(out, x2, y2, "l ");
  point(out, x, y2, "l h S\n");
}

// ---- What a PDF cannot hold -----------------------------------------------------------

void PdfWriter::pass_through_begin(float, float) {
  ++pass_through_count;
}

void PdfWriter::pass_through_bytes(const char*, size_t) {}

void PdfWriter::pass_through_end() {}

void PdfWriter::eps_begin(const EpsPlacement& place) {
  pictures.push_back(place.name);
}

void PdfWriter::eps_bytes(const char*, size_t) {}

void PdfWriter::eps_end(bool) {}
