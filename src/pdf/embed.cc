#include "pdf/embed.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "fonts/english_faces.h"
#include "pdf/cff_writer.h"
#include "pdf/numbers.h"
#include "pdf/sfnt.h"
#include "pdf/subset.h"
#include "pdf/tounicode.h"

namespace {

// A width in thousandths of the em, as written (two decimals at most).
double width_1000(uint32_t advance, uint16_t units_per_em) {
  const double upm = units_per_em > 0 ? units_per_em : 1000;
  return std::round(advance * 1000.0 / upm * 100) / 100;
}

int64_t to_1000(double v, uint16_t units_per_em) {
  const double upm = units_per_em > 0 ? units_per_em : 1000;
  return static_cast<int64_t>(std::lround(v * 1000.0 / upm));
}

std::string font_label_of(const PdfFont& font, const Fonts& fonts) {
  if (font.english) return "English font " + english_face_file(fonts, font.source);
  return font_label(fonts, font.source);
}

// The form a font's program allows.
EmbedForm form_of(const FontProgram& p, bool english) {
  switch (p.kind) {
    case OutlineKind::truetype:
      return EmbedForm::cid_truetype;
    case OutlineKind::cff:
      return EmbedForm::cid_cff;
    case OutlineKind::cff_cid:
      // An English face's glyphs are shown by glyph id.
      return english ? EmbedForm::type3 : EmbedForm::cid_cff;
    case OutlineKind::cff2:
    case OutlineKind::unknown:
      break;
  }
  return EmbedForm::type3;
}

SubsetRequest request_of(const PdfFont& font) {
  return embed_subset_request(font.program, font.form == EmbedForm::cid_cff);
}

PdfFont& make_font(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, bool english, int16_t source,
                   uint16_t first_glyph) {
  PdfFont f;
  f.english = english;
  f.source = source;
  const bool known = english ? english_face_program(fonts, source, &f.program)
                             : font_program(fonts, source, &f.program);
  f.form = known ? form_of(f.program, english) : EmbedForm::type3;
  if (f.form != EmbedForm::type3) {
    // A subset of the first glyph tells whether the font can be subset at
    // all; one that cannot is drawn from its outlines from the start.
    SubsetRequest trial = request_of(f);
    trial.glyphs = {first_glyph};
    const Subset s = pdf_subset(trial);
    if (!s.ok) {
      e.notes.push_back(font_label_of(f, fonts) + ": no subset of it can be embedded (" + s.why +
                        "); its glyphs are drawn in Type 3 fonts from their outlines");
      f.form = EmbedForm::type3;
    }
  }
  if (f.form != EmbedForm::type3) {
    f.resource = e.next_resource++;
    f.object = pdf_reserve(file);
  }
  e.fonts.push_back(std::move(f));
  return e.fonts.back();
}

// The path of an outline in thousandths of the em, moved by (dx, dy) font
// units first, and its box.
void type3_path(const Outline& outline, double dx, double dy, uint16_t units_per_em, FontCode& c) {
  const double k = 1000.0 / (units_per_em > 0 ? units_per_em : 1000);
  std::string& out = c.path;
  double box[4] = {0, 0, 0, 0};
  bool any = false;
  auto put = [&](const OutlinePoint& p) {
    const double x = (p.x + dx) * k, y = (p.y + dy) * k;
    if (!any) {
      box[0] = box[2] = x;
      box[1] = box[3] = y;
      any = true;
    }
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
    pdf_number(out, x, 2);
    out += ' ';
    pdf_number(out, y, 2);
    out += ' ';
  };
  OutlinePoint current;
  for (const OutlineSegment& s : outline.segments) {
    switch (s.kind) {
      case SegmentKind::move:
        put(s.p[0]);
        out += "m\n";
        current = s.p[0];
        break;
      case SegmentKind::line:
        put(s.p[0]);
        out += "l\n";
        current = s.p[0];
        break;
      case SegmentKind::quad: {
        // The quadratic piece as the cubic it is.
        const OutlinePoint q = s.p[0], end = s.p[1];
        put(OutlinePoint{current.x + 2.0 / 3 * (q.x - current.x),
                         current.y + 2.0 / 3 * (q.y - current.y)});
        put(OutlinePoint{end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)});
        put(end);
        out += "c\n";
        current = end;
        break;
      }
      case SegmentKind::cubic:
        put(s.p[0]);
        put(s.p[1]);
        put(s.p[2]);
        out += "c\n";
        current = s.p[2];
        break;
      case SegmentKind::close:
        out += "h\n";
        break;
    }
  }
  for (int i = 0; i < 4; ++i)
    c.box[i] = static_cast<int32_t>(i < 2 ? std::floor(box[i]) : std::ceil(box[i]));
}

// Six capital letters for a subset's name, from what it holds.
std::string subset_tag(const PdfFont& font) {
  uint64_t h = 0xcbf29ce484222325ull ^ static_cast<uint64_t>(font.resource);
  for (const FontCode& c : font.codes) {
    h = (h ^ c.glyph) * 0x100000001b3ull;
    h = (h ^ c.code) * 0x100000001b3ull;
  }
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

std::string ref(uint32_t object) {
  std::string s;
  pdf_int(s, object);
  s += " 0 R";
  return s;
}

uint32_t write_to_unicode(PdfFile& file, const PdfFont& font) {
  const CodeSpace space = embed_code_space(font);
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  pairs.reserve(font.codes.size());
  for (const FontCode& c : font.codes) pairs.emplace_back(c.code, c.code_point);
  const uint32_t object = pdf_reserve(file);
  pdf_stream(file, object, "", to_unicode_cmap(pairs, space));
  return object;
}

// The CMap that takes a Type 0 font's codes to its CIDs.
uint32_t write_encoding(PdfFile& file, const PdfFont& font) {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (const FontCode& c : font.codes) pairs.emplace_back(c.code, c.cid);
  const std::string name = "KIVO-" + subset_tag(font) + "-F" + std::to_string(font.resource);
  const uint32_t object = pdf_reserve(file);
  pdf_stream(file, object,
             "/Type /CMap /CMapName /" + name +
                 " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>",
             cid_cmap(pairs, embed_code_space(font), name));
  return object;
}

int flags_of(const FontProgram& p) {
  int flags = 4;  // symbolic: the glyphs are not all of the standard Latin set
  if (p.fixed_pitch) flags |= 1;
  if (p.serif) flags |= 2;
  if (p.italic) flags |= 64;
  return flags;
}

uint32_t write_descriptor(PdfFile& file, const FontProgram& p, const std::string& name,
                          const char* file_key, uint32_t font_file) {
  const uint16_t upm = p.units_per_em;
  std::string d = "<</Type /FontDescriptor /FontName ";
  pdf_name(d, name);
  d += " /Flags ";
  pdf_int(d, flags_of(p));
  d += " /FontBBox [";
  pdf_int(d, to_1000(p.x_min, upm));
  d += ' ';
  pdf_int(d, to_1000(p.y_min, upm));
  d += ' ';
  pdf_int(d, to_1000(p.x_max, upm));
  d += ' ';
  pdf_int(d, to_1000(p.y_max, upm));
  d += "] /ItalicAngle ";
  pdf_number(d, p.italic_angle, 2);
  d += " /Ascent ";
  pdf_int(d, to_1000(p.ascent, upm));
  d += " /Descent ";
  pdf_int(d, to_1000(p.descent, upm));
  d += " /CapHeight ";
  pdf_int(d, to_1000(p.cap_height, upm));
  d += " /StemV ";
  pdf_int(d, to_1000(p.stem_v, upm));
  if (font_file != 0) {
    d += ' ';
    d += file_key;
    d += ' ';
    d += ref(font_file);
  }
  d += ">>";
  const uint32_t object = pdf_reserve(file);
  pdf_object(file, object, d);
  return object;
}

// The widths of the CIDs: the most common as /DW, the rest in /W, runs of
// CIDs in a row as arrays (or one range of all, where they have one width
// that is not a whole number).
std::string widths_of(const PdfFont& font, double* default_width) {
  std::map<uint32_t, double> by_code;
  std::map<double, size_t> count;
  for (const FontCode& c : font.codes) {
    if (by_code.count(c.cid) != 0) continue;  // a further code of a CID
    by_code[c.cid] = c.width;
    ++count[c.width];
  }
  // The default a whole number (viewers ignore one that is not).
  double dw = 1000;
  size_t best = 0;
  for (const auto& [w, n] : count)
    if (n > best) {
      best = n;
      dw = std::round(w);
    }
  *default_width = dw;
  std::string out = "[";
  if (count.size() == 1 && dw != count.begin()->first) {
    // One width for every code, not a whole number: a range of them all.
    pdf_int(out, by_code.begin()->first);
    out += ' ';
    pdf_int(out, by_code.rbegin()->first);
    out += ' ';
    pdf_number(out, count.begin()->first, 2);
    out += ']';
    return out;
  }
  auto it = by_code.begin();
  while (it != by_code.end()) {
    if (it->second == dw) {
      ++it;
      continue;
    }
    // A run of codes in a row, none of the default width.
    auto end = it;
    uint32_t next = it->first;
    while (end != by_code.end() && end->first == next && end->second != dw) {
      ++end;
      ++next;
    }
    pdf_int(out, it->first);
    out += " [";
    for (auto k = it; k != end; ++k) {
      if (k != it) out += ' ';
      pdf_number(out, k->second, 2);
    }
    out += "] ";
    it = end;
  }
  if (out.size() > 1 && out.back() == ' ') out.pop_back();
  out += ']';
  return out;
}

// A Type 0 font, its subset embedded; false where no subset can be made.
// The font's glyphs as a CID-keyed CFF font made from the outlines KIVO
// reads, each at its code's CID.
std::string own_program(Fonts& fonts, const PdfFont& font) {
  std::vector<CffGlyph> glyphs;
  const double upm = font.program.units_per_em > 0 ? font.program.units_per_em : 1000;
  std::string why;
  for (const FontCode& c : font.codes) {
    CffGlyph g;
    g.cid = static_cast<uint16_t>(c.cid);
    g.width = std::round(c.width * upm / 1000);
    GlyphLoad loaded = GlyphLoad::refused;
    double dx = 0, dy = 0;
    if (font.english) {
      loaded = english_face_outline(fonts, font.source, c.glyph, g.outline, &why);
    } else {
      loaded = font_load_glyph(fonts, font.source, c.glyph, 1 << 20, g.outline, &why);
      const FontSlot& slot = font_slot(fonts, font.source);
      dx = slot.cell_x;
      dy = slot.cell_y;
    }
    if (loaded != GlyphLoad::ok) g.outline.segments.clear();
    // From the cell's corner to the font's origin.
    for (OutlineSegment& s : g.outline.segments)
      for (OutlinePoint& p : s.p) {
        p.x += dx;
        p.y += dy;
      }
    glyphs.push_back(std::move(g));
  }
  return cff_from_outlines(glyphs, font.program.postscript_name, font.program.units_per_em);
}

// A Type 0 font, its subset embedded; where no subset can be made, a font
// made from the glyphs' outlines in its place.
void write_type0(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, PdfFont& font) {
  SubsetRequest request = request_of(font);
  std::vector<uint16_t>& glyphs = request.glyphs;
  for (const FontCode& c : font.codes) glyphs.push_back(c.glyph);
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  Subset subset = pdf_subset(request);
  bool truetype = font.form == EmbedForm::cid_truetype;
  const bool name_keyed =
      font.form == EmbedForm::cid_cff && font.program.kind != OutlineKind::cff_cid;
  bool own = !subset.ok;
  if (!subset.ok) {
    // The pages are written, their codes fixed: the font stays a Type 0
    // font, of a program KIVO makes.
    e.notes.push_back(font_label_of(font, fonts) + ": no subset of it can be embedded (" +
                      subset.why + "); its glyphs are embedded in a font made of their outlines");
  } else if (name_keyed) {
    // A name-keyed font's CIDs are its subset's glyph ids: they must lie in
    // the code space, 1..7F. More glyphs than that (not an English face
    // of a Latin text) go into a font of their outlines, each at its
    // code's CID.
    std::unordered_map<uint16_t, uint16_t> new_glyph;
    bool fits = true;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      new_glyph[glyphs[i]] = subset.new_glyphs[i];
      fits = fits && subset.new_glyphs[i] < 0x80;
    }
    for (FontCode& c : font.codes) c.cid = new_glyph[c.glyph];
    own = !fits;
  }
  if (own) {
    if (name_keyed)
      for (FontCode& c : font.codes) c.cid = c.code;
    subset.program = own_program(fonts, font);
    truetype = false;
  }
  if (truetype && font.cell_width > 0) {
    // Every glyph of a Chinese font as wide in the program as the PDF sets
    // its cells (a reader that measures glyphs by the program reads no gap
    // between them); a font whose tables do not allow it keeps its own.
    const double upm = font.program.units_per_em > 0 ? font.program.units_per_em : 1000;
    const double advance = std::round(font.cell_width * upm / 1000);
    if (advance >= 0 && advance <= 0xFFFF)
      sfnt_set_advances(subset.program, static_cast<uint16_t>(advance));
  }
  const std::string name = subset_tag(font) + "+" + font.program.postscript_name;
  const uint32_t program = pdf_reserve(file);
  std::string entries;
  if (truetype) {
    entries = "/Length1 ";
    pdf_int(entries, static_cast<int64_t>(subset.program.size()));
  } else {
    entries = "/Subtype /CIDFontType0C";
  }
  pdf_stream(file, program, entries, subset.program, kFlateFont);
  const uint32_t descriptor =
      write_descriptor(file, font.program, name, truetype ? "/FontFile2" : "/FontFile3", program);
  // The descendant and the Type 0 font over it: with the glyphs' widths,
  // and for the grid's font the one width of its cells.
  uint32_t cid_map = 0;
  if (truetype) {
    // The glyph of each code in the subset.
    std::unordered_map<uint16_t, uint16_t> new_glyph;
    for (size_t i = 0; i < glyphs.size(); ++i) new_glyph[glyphs[i]] = subset.new_glyphs[i];
    uint32_t last = 0;
    for (const FontCode& c : font.codes) last = std::max(last, c.cid);
    std::string map(2 * (static_cast<size_t>(last) + 1), '\0');
    for (const FontCode& c : font.codes) {
      const uint16_t g = new_glyph[c.glyph];
      map[2 * c.cid] = static_cast<char>(g >> 8);
      map[2 * c.cid + 1] = static_cast<char>(g & 0xFF);
    }
    cid_map = pdf_reserve(file);
    pdf_stream(file, cid_map, "", map);
  }
  const uint32_t to_unicode = write_to_unicode(file, font);
  const uint32_t encoding = write_encoding(file, font);
  auto write_font = [&](uint32_t object, const PdfFont& widths) {
    std::string cid = "<</Type /Font /Subtype ";
    cid += truetype ? "/CIDFontType2" : "/CIDFontType0";
    cid += " /BaseFont ";
    pdf_name(cid, name);
    cid +=
        " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor ";
    cid += ref(descriptor);
    double dw = 1000;
    const std::string w = widths_of(widths, &dw);
    cid += " /DW ";
    pdf_int(cid, static_cast<int64_t>(dw));
    if (w.size() > 2) cid += " /W " + w;
    if (truetype) cid += " /CIDToGIDMap " + ref(cid_map);
    cid += ">>";
    const uint32_t descendant = pdf_reserve(file);
    pdf_object(file, descendant, cid);
    std::string type0 = "<</Type /Font /Subtype /Type0 /BaseFont ";
    pdf_name(type0, name);
    type0 += " /Encoding " + ref(encoding) + " /DescendantFonts [" + ref(descendant) +
             "] /ToUnicode " + ref(to_unicode) + ">>";
    pdf_object(file, object, type0);
  };
  write_font(font.object, font);
  if (font.grid_object != 0) {
    PdfFont grid;
    grid.codes = font.codes;
    for (FontCode& c : grid.codes) c.width = font.grid_width;
    write_font(font.grid_object, grid);
  }
}

// The Type 3 fonts of a font: each part's procedures, widths, encoding and
// ToUnicode map.
void write_type3(PdfFile& file, PdfFont& font) {
  for (Type3Part& part : font.parts) {
    std::vector<const FontCode*> codes;
    for (const FontCode& c : font.codes)
      if (c.code >> 8 == part.block) codes.push_back(&c);
    std::sort(codes.begin(), codes.end(),
              [](const FontCode* a, const FontCode* b) { return a->code < b->code; });
    std::string procs = "<<";
    std::string differences = "[";
    int32_t box[4] = {0, 0, 0, 0};
    bool any = false;
    std::vector<std::pair<uint32_t, uint32_t>> unicode;
    uint32_t first = 0xFF, last = 0;
    for (const FontCode* c : codes) {
      const uint32_t byte = c->code & 0xFF;
      first = std::min(first, byte);
      last = std::max(last, byte);
      std::string proc;
      pdf_number(proc, c->width, 2);
      proc += " 0 ";
      for (int i = 0; i < 4; ++i) {
        pdf_int(proc, c->box[i]);
        proc += ' ';
      }
      proc += "d1\n";
      proc += c->path;
      if (!c->path.empty()) proc += part.outlined ? "S\n" : "f\n";
      const uint32_t object = pdf_reserve(file);
      pdf_stream(file, object, "", proc);
      const std::string glyph_name = "g" + std::to_string(byte);
      procs += '/' + glyph_name + ' ' + ref(object) + ' ';
      differences += std::to_string(byte) + " /" + glyph_name + ' ';
      if (!c->path.empty()) {
        if (!any) std::copy(c->box, c->box + 4, box);
        any = true;
        box[0] = std::min(box[0], c->box[0]);
        box[1] = std::min(box[1], c->box[1]);
        box[2] = std::max(box[2], c->box[2]);
        box[3] = std::max(box[3], c->box[3]);
      }
      unicode.emplace_back(byte, c->code_point);
    }
    procs += ">>";
    differences += ']';
    if (codes.empty()) first = last = 0;
    std::string widths = "[";
    for (uint32_t b = first; b <= last && !codes.empty(); ++b) {
      double w = 0;
      for (const FontCode* c : codes)
        if ((c->code & 0xFF) == b) w = c->width;
      if (b != first) widths += ' ';
      pdf_number(widths, w, 2);
    }
    widths += ']';
    const uint32_t to_unicode = pdf_reserve(file);
    pdf_stream(file, to_unicode, "", to_unicode_cmap(unicode, CodeSpace::one_byte));
    std::string dict = "<</Type /Font /Subtype /Type3 /FontBBox [";
    for (int i = 0; i < 4; ++i) {
      if (i > 0) dict += ' ';
      pdf_int(dict, box[i]);
    }
    dict += "] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs " + procs +
            " /Encoding <</Type /Encoding /Differences " + differences + ">> /FirstChar " +
            std::to_string(first) + " /LastChar " + std::to_string(last) + " /Widths " + widths +
            " /ToUnicode " + ref(to_unicode) + " /Resources <<>>>>";
    pdf_object(file, part.object, dict);
  }
}

}  // namespace

PdfFont& embed_chinese_font(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, int16_t id,
                            uint16_t first_glyph, double cell_width) {
  const auto it = e.chinese.find(id);
  if (it != e.chinese.end()) return e.fonts[it->second];
  e.chinese[id] = e.fonts.size();
  PdfFont& font = make_font(e, file, fonts, false, id, first_glyph);
  font.cell_width = std::round(cell_width * 100) / 100;
  return font;
}

PdfFont& embed_english_font(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, int16_t face,
                            uint16_t first_glyph) {
  const auto it = e.english.find(face);
  if (it != e.english.end()) return e.fonts[it->second];
  e.english[face] = e.fonts.size();
  return make_font(e, file, fonts, true, face, first_glyph);
}

namespace {

// The next code of a font: a Type 0 font's first 127 one byte, then two
// (8000 on), or all two; a Type 3 font's in a row.
bool next_code(const PdfFont& font, uint32_t* code) {
  const size_t k = font.codes.size();
  if (font.form == EmbedForm::type3) {
    *code = static_cast<uint32_t>(k);
    return k <= 0xFFFF;
  }
  // Codes from 1: a code is the CID of a TrueType font, and CID 0 is the
  // .notdef glyph of a font made of outlines.
  if (embed_code_space(font) == CodeSpace::two_bytes) {
    *code = static_cast<uint32_t>(k + 1);
  } else {
    *code = k < 0x7F ? static_cast<uint32_t>(k + 1) : static_cast<uint32_t>(0x8000 + (k - 0x7F));
  }
  return *code <= 0xFFFF;
}

CodeAsked keep(PdfFont& font, const FontCode& c) {
  font.index_of_code[c.code] = font.codes.size();
  font.codes.push_back(c);
  return CodeAsked{static_cast<int32_t>(c.code), c.width};
}

}  // namespace

SubsetRequest embed_subset_request(const FontProgram& program, bool cff) {
  SubsetRequest r;
  r.data = program.data;
  r.size = program.size;
  r.face = program.face;
  r.cff = cff;
  if (r.data == nullptr) {
    // A file read in pieces: its tables, read as the subset asks for them.
    for (const ProgramTable& t : program.tables) r.tables.push_back(SubsetTable{t.tag, t.length});
    r.read_table = [&program](uint32_t tag, std::vector<uint16_t>& glyphs, uint8_t* into,
                              size_t length, std::string* why) {
      return font_program_table(program, tag, glyphs, into, length, why);
    };
  }
  return r;
}

CodeSpace embed_code_space(const PdfFont& font) {
  switch (font.form) {
    case EmbedForm::type3:
      return CodeSpace::one_byte;
    case EmbedForm::cid_cff:
      // A CID-keyed font's CIDs are its own, of any size; a name-keyed
      // font's CIDs are the glyph ids of its subset, in a row from 1.
      if (font.program.kind == OutlineKind::cff_cid) return CodeSpace::two_bytes;
      break;
    case EmbedForm::cid_truetype:
      break;
  }
  return CodeSpace::mixed;
}

CodeAsked embed_code(PdfFont& font, PdfFile&, Fonts& fonts, uint16_t glyph, uint32_t code_point,
                     const Outline* outline) {
  const auto known = font.code_of_glyph.find(glyph);
  if (known != font.code_of_glyph.end()) {
    const FontCode& primary = font.codes[font.index_of_code[known->second]];
    if (code_point == primary.code_point || code_point == 0)
      return CodeAsked{static_cast<int32_t>(primary.code), primary.width};
    // A further code point of the same glyph: a code of its own, to the
    // same CID (or procedure), that copies as that code point.
    const uint64_t key = static_cast<uint64_t>(glyph) << 32 | code_point;
    const auto extra = font.extra_codes.find(key);
    if (extra != font.extra_codes.end()) {
      const FontCode& c = font.codes[font.index_of_code[extra->second]];
      return CodeAsked{static_cast<int32_t>(c.code), c.width};
    }
    FontCode c = primary;
    if (!next_code(font, &c.code))
      return CodeAsked{static_cast<int32_t>(primary.code), primary.width};
    c.code_point = code_point;
    if (font.form == EmbedForm::cid_truetype) c.cid = c.code;
    font.extra_codes[key] = c.code;
    return keep(font, c);
  }
  FontCode c;
  c.glyph = glyph;
  c.code_point = code_point;
  if (!next_code(font, &c.code)) return CodeAsked{};
  const uint16_t advance = font.english ? english_face_advance(fonts, font.source, glyph)
                                        : font_glyph_advance(fonts, font.source, glyph);
  c.width = font.cell_width > 0 ? font.cell_width : width_1000(advance, font.program.units_per_em);
  switch (font.form) {
    case EmbedForm::cid_truetype:
      // Each code its own CID, the CIDToGIDMap taking it to the glyph.
      c.cid = c.code;
      break;
    case EmbedForm::cid_cff: {
      uint16_t cid = glyph;
      if (!font.english && font.program.kind == OutlineKind::cff_cid &&
          !font_glyph_cid(fonts, font.source, glyph, &cid))
        return CodeAsked{};
      c.cid = cid;
      break;
    }
    case EmbedForm::type3: {
      if (outline != nullptr) {
        double dx = 0, dy = 0;
        if (!font.english) {
          const FontSlot& slot = font_slot(fonts, font.source);
          dx = slot.cell_x;
          dy = slot.cell_y;
        }
        type3_path(*outline, dx, dy, font.program.units_per_em, c);
      }
      break;
    }
  }
  font.code_of_glyph[glyph] = c.code;
  return keep(font, c);
}

int32_t embed_grid_font(EmbeddedFonts& e, PdfFont& font, PdfFile& file, double width) {
  if (font.form == EmbedForm::type3) return 0;
  if (font.grid_object == 0) {
    font.grid_resource = e.next_resource++;
    font.grid_object = pdf_reserve(file);
    font.grid_width = std::round(width * 100) / 100;
  }
  return font.grid_resource;
}

Type3Part& embed_type3_part(EmbeddedFonts& e, PdfFont& font, PdfFile& file, uint32_t code,
                            bool outlined) {
  const uint32_t key = (code >> 8) << 1 | (outlined ? 1 : 0);
  const auto it = font.part_of.find(key);
  if (it != font.part_of.end()) return font.parts[it->second];
  Type3Part part;
  part.block = code >> 8;
  part.outlined = outlined;
  part.resource = e.next_resource++;
  part.object = pdf_reserve(file);
  font.part_of[key] = font.parts.size();
  font.parts.push_back(part);
  return font.parts.back();
}

void embed_write_all(EmbeddedFonts& e, PdfFile& file, Fonts& fonts, uint32_t resources) {
  for (PdfFont& font : e.fonts) {
    if (font.form == EmbedForm::type3) {
      write_type3(file, font);
      continue;
    }
    if (font.codes.empty()) {
      pdf_object(file, font.object, "null");
      if (font.grid_object != 0) pdf_object(file, font.grid_object, "null");
      continue;
    }
    write_type0(e, file, fonts, font);
  }
  std::string dict = "<</Font <<";
  for (const PdfFont& font : e.fonts) {
    if (font.form != EmbedForm::type3 && font.object != 0 && !font.codes.empty()) {
      dict += "/F" + std::to_string(font.resource) + ' ' + ref(font.object) + ' ';
      if (font.grid_object != 0)
        dict += "/F" + std::to_string(font.grid_resource) + ' ' + ref(font.grid_object) + ' ';
    }
    for (const Type3Part& part : font.parts)
      dict += "/F" + std::to_string(part.resource) + ' ' + ref(part.object) + ' ';
  }
  dict += ">>>>";
  pdf_object(file, resources, dict);
}
