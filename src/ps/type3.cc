#include "ps/type3.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/sink.h"
#include "ps/glyphs.h"
#include "ps/paths.h"
#include "ps/runs.h"

namespace {

// PostScript of this mode:
//   kenc  hexstring first -> Encoding: two bytes a code from first on, the
//         Unicode value of the glyph name uniXXXX, or 0 for the name gXX.
//   kbf   BuildGlyph that fills, caching the glyph; kbs one that strokes.
//         A CharProcs entry pushes the glyph's advance (the pitch of the
//         prologue's cells, so that a text extractor sees no gap between
//         the characters of a run), its box and its user path.
//         The fonts' matrix halves heights and the glyphs are drawn twice
//         as tall: the same pixels, but PDF viewers (which size a Type 3
//         font's text from its advance and the matrix's height to width)
//         see lines of text of about the cell's height, in reading order
//         with the English text beside them, not three lines tall.
//   kT    /name charprocs encoding bbox buildglyph kT: a Type 3 font.
//   kfm   the font matrix of a cell, made by the same operators, in the
//         same order, as a cell of the default mode: half sizes, their
//         negations, the scale and the slant ([] for none), about rd.
//   kS    x y pitch string kS: shows the codes at pitch spacing; kR x y
//         string kR shows them at their advance, where that is the pitch.
const char* const kType3Prologue =
    "/kvh (0123456789ABCDEF) def /kvb (uni0000) def /kvg (g00) def\n"
    "/kvx {kvh exch get put} bind def\n"
    "/kenc {/kvo exch def /kvs exch def 256 array 0 1 255 {1 index exch /.notdef put} for\n"
    "0 1 kvs length 2 idiv 1 sub {/kvi exch def\n"
    "kvs kvi 2 mul get 256 mul kvs kvi 2 mul 1 add get add dup 0 ne {/kvu exch def\n"
    "kvb 3 kvu -12 bitshift 15 and kvx kvb 4 kvu -8 bitshift 15 and kvx\n"
    "kvb 5 kvu -4 bitshift 15 and kvx kvb 6 kvu 15 and kvx dup kvi kvo add kvb cvn put}\n"
    "{pop /kvu kvi kvo add def kvg 1 kvu -4 bitshift kvx kvg 2 kvu 15 and kvx\n"
    "dup kvi kvo add kvg cvn put} ifelse} for} bind def\n"
    "/kbf {exch /CharProcs get exch 2 copy known {get exec 6 1 roll\n"
    "2 mul 4 1 roll exch 2 mul exch 4 -1 roll\n"
    "0 5 1 roll setcachedevice 1 2 scale ufill} {pop pop 0 0 setcharwidth} ifelse} bind def\n"
    "/kbs {exch /CharProcs get exch 2 copy known {get exec 6 1 roll 4 {pop} repeat\n"
    "0 setcharwidth 1 2 scale [1 0 0 0.5 0 0] ustroke} {pop pop 0 0 setcharwidth} ifelse} bind "
    "def\n"
    "/kT {8 dict begin /BuildGlyph exch def /FontBBox exch def /Encoding exch def\n"
    "/CharProcs exch def /FontType 3 def /FontMatrix [1 0 0 0.5 0 0] def\n"
    "currentdict end definefont pop} bind def\n"
    "/kfm {gsave matrix setmatrix 7 1 roll 6 -2 roll tr rd rt 4 -2 roll tr scale\n"
    "dup length 0 ne {concat} {pop} ifelse matrix currentmatrix grestore} bind def\n"
    "/kR {3 1 roll moveto show} bind def\n"
    "/kS {4 -2 roll moveto exch /kp exch def [1 index length {kp} repeat] xshow}"
    " bind def\n";

// For documents with text read as Unicode, whose Type 3 fonts hold the
// code points of one 256-block each:
//   kun    code point -> its glyph name: uniXXXX, or uXXXXX / uXXXXXX past
//          the BMP, as the Adobe glyph list reads them.
//   kencu  block -> the Encoding of the block's 256 code points.
const char* const kType3UnicodePrologue =
    "/kun {dup 65535 le {65536 add (uni0000)} {dup 1048575 le {1048576 add (u00000)}\n"
    "{16777216 add (u000000)} ifelse} ifelse dup length string copy\n"
    "exch 16 8 string cvrs dup length 1 sub 1 exch getinterval\n"
    "1 index length 1 index length sub exch 2 index 3 1 roll putinterval cvn} bind def\n"
    "/kencu {256 mul /kvk exch def 256 array 0 1 255 {dup kvk add kun 2 index 3 1 roll put}"
    " for} bind def\n";

// A packed font has every code.
constexpr unsigned kPackSize = 256;

// The most characters one show takes; a longer run is shown in parts.
constexpr size_t kRunMax = 256;

std::string hex2(unsigned v) {
  static const char digits[] = "0123456789abcdef";
  return std::string{digits[(v >> 4) & 15], digits[v & 15]};
}

std::string hex_of(unsigned v) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[v & 15]);
    v >>= 4;
  } while (v != 0);
  return digits;
}

// "3a4": the suffix of every name of font 3's lead A4 fonts; "3u4e" of its
// fonts of U+4E00..U+4EFF.
std::string lead_suffix(int16_t font, uint32_t block) {
  const std::string id = hex_of(static_cast<uint16_t>(font));
  if (block < kUnicodeBlocks) return id + hex2(block);
  if (block >= kPackBlocks) return id + "p" + hex_of(block - kPackBlocks);
  const uint32_t unicode = block - kUnicodeBlocks;
  return id + "u" + (unicode < 16 ? "0" : "") + hex_of(unicode);
}

// The Unicode value that names each trail byte's glyph, 0 where the name
// is gXX: no Unicode character, or one an earlier trail byte of the same
// lead already named.
std::array<uint32_t, 256> make_lead_names(uint8_t lead) {
  std::array<uint32_t, 256> names{};
  std::vector<uint32_t> seen;
  for (int trail = 0x40; trail <= 0xFE; ++trail) {
    uint32_t u = char_unicode(big5_char(lead, static_cast<uint8_t>(trail)));
    if (u == 0 || u > 0xFFFF) continue;
    bool repeated = false;
    for (uint32_t s : seen) repeated |= s == u;
    if (repeated) continue;
    seen.push_back(u);
    names[static_cast<size_t>(trail)] = u;
  }
  return names;
}

// make_lead_names, once a lead.
const CodeNames& lead_names(Type3State& t, uint8_t lead) {
  std::unique_ptr<CodeNames>& names = t.lead_names[lead];
  if (!names) names = std::make_unique<CodeNames>(make_lead_names(lead));
  return *names;
}

// The font box in glyph space, whose heights are twice the cell's (see
// kbf).
void out_box(PsWriter& w, const FontMetrics& m) {
  out_str(w.sink, "[-20 -40 ");
  out_int(w.sink, static_cast<long>(m.cell_width) + 20);
  out_char(w.sink, ' ');
  out_int(w.sink, 2 * (static_cast<long>(m.cell_height) + 20));
  out_str(w.sink, "] ");
}

// Defines the Type 3 fonts of a block: one that fills and one that
// strokes, sharing their glyphs.
void define_lead_font(PsWriter& w, int16_t font, uint32_t block) {
  Type3State& t = w.type3;
  const FontMetrics m = font_metrics(w.fonts, font);
  const std::string s = lead_suffix(font, block);
  out_str(w.sink, "/kc" + s + " 256 dict def\n/kf" + s + " kc" + s + " ");
  if (block < kUnicodeBlocks || block >= kPackBlocks) {
    out_char(w.sink, '<');
    const CodeNames& names = block < kUnicodeBlocks
                                 ? lead_names(t, static_cast<uint8_t>(block))
                                 : t.pack_names[static_cast<size_t>(font)][block - kPackBlocks];
    // A lead byte's codes are its trail bytes 40..FE; a packed font's all.
    const int first = block < kUnicodeBlocks ? 0x40 : 0,
              last = block < kUnicodeBlocks ? 0xFE : 0xFF;
    for (int code = first; code <= last; ++code)
      out_hex4(w.sink, static_cast<uint16_t>(names[static_cast<size_t>(code)]));
    out_str(w.sink, "> ");
    out_int(w.sink, first);
    out_str(w.sink, " kenc ");
  } else {
    out_int(w.sink, static_cast<long>(block - kUnicodeBlocks));
    out_str(w.sink, " kencu ");
  }
  out_box(w, m);
  out_str(w.sink, "{kbf} kT\n/kg" + s + " kc" + s + " /kf" + s + " findfont /Encoding get ");
  out_box(w, m);
  out_str(w.sink, "{kbs} kT\n");
  t.blocks[static_cast<size_t>(font)].set(block);
}

void write_matrix_if_changed(PsWriter& w, int16_t font, const GlyphStyle& s) {
  const FontMetrics m = font_metrics(w.fonts, font);
  MatrixKey key{s.cell_x,   s.cell_y,     s.rotation,    s.italic, s.italic_x,
                s.italic_y, m.cell_width, m.cell_height, m.em_cell};
  if (!s.italic) key.italic_x = key.italic_y = 0;
  if (w.type3.matrix_written == key) return;
  w.type3.matrix_written = key;
  const double fx = s.cell_x, fy = s.cell_y;
  out_str(w.sink, "/kM ");
  out_f2(w.sink, fx / 2);
  out_char(w.sink, ' ');
  out_f2(w.sink, fy / 2);
  out_char(w.sink, ' ');
  out_f2(w.sink, static_cast<double>(-s.cell_x) / 2);
  out_char(w.sink, ' ');
  out_f2(w.sink, static_cast<double>(-s.cell_y) / 2);
  out_char(w.sink, ' ');
  // "%.3f" for a font box, as the Big5 fonts have always been written; six
  // significant digits for an em box.
  void (*const scale)(Sink&, double) = m.em_cell ? out_g6 : out_f3;
  scale(w.sink, fx / m.cell_width);
  out_char(w.sink, ' ');
  scale(w.sink, fy / m.cell_height);
  if (s.italic) {
    out_str(w.sink, " [1 ");
    out_f2(w.sink, s.italic_y / 100.0);
    out_char(w.sink, ' ');
    out_f2(w.sink, s.italic_x / 100.0);
    out_str(w.sink, " 1 0 0]");
  } else {
    out_str(w.sink, " []");
  }
  out_str(w.sink, " kfm def\n");
}

// The font of a glyph and its code there: its packed font's, its lead
// byte's, or its 256-block's.
struct GlyphPlace {
  uint32_t block;
  uint8_t code;
};
GlyphPlace place_of(const Type3State& t, int16_t font, CharCode c) {
  if (!t.pack_places.empty()) {
    const auto it = t.pack_places.find(glyph_set_key(font, c));
    if (it != t.pack_places.end())
      return GlyphPlace{kPackBlocks + it->second.pack, it->second.code};
  }
  const uint32_t block = is_big5_char(c) ? c >> 8 : kUnicodeBlocks + ((c - kUnicodeChar) >> 8);
  return GlyphPlace{block, static_cast<uint8_t>(c)};
}

// A number as the document has it, written with `write` (the interpreter
// computes with what was written).
double as_written(double v, size_t (*format)(char*, double)) {
  char buf[kFixedBufferSize];
  const size_t len = format(buf, v);
  buf[len] = '\0';
  return std::strtod(buf, nullptr);
}

size_t format_3(char* buf, double v) {
  return format_fixed(buf, v, 3);
}

// A glyph's advance in its font's units: the pitch of the prologue's
// sizes, at the cell scale as the document writes it for them.
double glyph_advance(const PsWriter& w, int16_t font) {
  const FontMetrics m = font_metrics(w.fonts, font);
  const double scale = as_written(static_cast<double>(w.type3.prologue_size_x) / m.cell_width,
                                  m.em_cell ? format_g6 : format_3);
  return scale > 0 ? w.type3.prologue_pitch / scale : m.cell_width;
}

// Whether a run of the font at the current size may be shown with its
// glyphs' own advances: they make the run's pitch to within a hair (so
// that 256 glyphs drift by less than a hundredth of a point), and neither
// a rotation nor a slant turns them off the line.
bool advance_is_pitch(PsWriter& w, int16_t font, float pitch, const GlyphStyle& s) {
  if (s.rotation != 0 || (s.italic && s.italic_y != 0)) return false;
  AdvanceCheck& last = w.type3.advance_check;
  if (last.font == font && last.size_x == s.cell_x && last.pitch == pitch) return last.answer;
  const FontMetrics m = font_metrics(w.fonts, font);
  const double scale =
      as_written(static_cast<double>(s.cell_x) / m.cell_width, m.em_cell ? format_g6 : format_3);
  const double advance = as_written(glyph_advance(w, font), format_g6) * scale;
  last = AdvanceCheck{font, s.cell_x, pitch, std::fabs(advance - pitch) <= 4e-5};
  return last.answer;
}

// The name of the glyph of a code in a font whose codes' names are
// `names` (kenc's): uniXXXX, or gXX where the code has no name of its own.
std::string code_name(const CodeNames& names, uint8_t code) {
  if (names[code] != 0) return unicode_glyph_name(names[code]);
  static const char digits[] = "0123456789ABCDEF";
  return std::string("g") + digits[code >> 4] + digits[code & 15];
}

// The name of a glyph in its font.
std::string glyph_name_in(PsWriter& w, int16_t font, CharCode c, const GlyphPlace& at) {
  Type3State& t = w.type3;
  if (at.block >= kPackBlocks)
    return code_name(t.pack_names[static_cast<size_t>(font)][at.block - kPackBlocks], at.code);
  return is_big5_char(c) ? code_name(lead_names(t, static_cast<uint8_t>(at.block)), at.code)
                         : unicode_glyph_name(c - kUnicodeChar);
}

// Packs the glyphs recorded as defined, each font id's the most used first
// (then by code), into fonts of kPackSize codes, named by their Unicode
// characters where the name is one of the BMP's and not yet taken in the
// font; glyphs named past the BMP keep the fonts of their blocks.
void pack_glyphs(Type3State& t, const std::vector<DefinedGlyph>& glyphs) {
  std::unordered_map<uint64_t, PackPlace>& pack_places = t.pack_places;
  std::vector<std::vector<CodeNames>>& pack_names = t.pack_names;
  pack_places.clear();
  pack_names.clear();
  // The uses and the code point a glyph was drawn for; the code point of
  // its key for one no first pass drew.
  struct Packed {
    uint32_t uses;
    CharCode code;
    uint32_t code_point;
  };
  std::vector<std::vector<Packed>> by_font;
  for (const DefinedGlyph& g : glyphs) {
    const auto it = t.glyph_uses.find(glyph_set_key(g.font, g.code));
    const GlyphUse use = it == t.glyph_uses.end() ? GlyphUse{0, char_unicode(g.code)} : it->second;
    if (!is_big5_char(g.code) && use.code_point > 0xFFFF) continue;
    const size_t f = static_cast<size_t>(g.font);
    if (f >= by_font.size()) by_font.resize(f + 1);
    by_font[f].push_back({use.uses, g.code, use.code_point});
  }
  pack_names.resize(by_font.size());
  for (size_t f = 0; f < by_font.size(); ++f) {
    std::vector<Packed>& list = by_font[f];
    std::stable_sort(list.begin(), list.end(),
                     [](const Packed& a, const Packed& b) { return a.uses > b.uses; });
    if (list.size() > static_cast<size_t>(kPackMax) * kPackSize) list.resize(kPackMax * kPackSize);
    std::vector<uint32_t> taken;
    for (size_t i = 0; i < list.size(); ++i) {
      const uint16_t pack = static_cast<uint16_t>(i / kPackSize);
      const uint8_t code = static_cast<uint8_t>(i % kPackSize);
      if (pack >= pack_names[f].size()) {
        pack_names[f].push_back({});
        taken.clear();
      }
      const CharCode c = list[i].code;
      uint32_t u = list[i].code_point;
      if (u != 0 && std::find(taken.begin(), taken.end(), u) != taken.end()) u = 0;
      if (u != 0) taken.push_back(u);
      pack_names[f][pack][code] = u;
      pack_places[glyph_set_key(static_cast<int16_t>(f), c)] = PackPlace{pack, code};
    }
  }
}

// Reads the glyph and writes its procedure and its entry in the Type 3
// fonts of its block (defined first if they are not yet); false when the
// font has no drawable glyph for it, nothing written.
bool define_glyph(PsWriter& w, int16_t font, const Character& ch) {
  const CharCode c = char_key(ch);
  const GlyphPlace at = place_of(w.type3, font, c);
  const uint32_t block = at.block;
  if (!glyph_load(w, font, ch)) return false;
  if (!w.type3.blocks[static_cast<size_t>(font)].test(block)) define_lead_font(w, font, block);
  const std::vector<int16_t>& numbers = w.path.numbers;
  const int16_t box[4] = {numbers[0], numbers[1], numbers[2], numbers[3]};
  glyph_define(w, font, c);
  glyph_release(w);
  out_str(w.sink, "kc" + lead_suffix(font, block) + " /" + glyph_name_in(w, font, c, at) + " {");
  out_g6(w.sink, glyph_advance(w, font));
  out_char(w.sink, ' ');
  for (int16_t v : box) {
    out_int(w.sink, v);
    out_char(w.sink, ' ');
  }
  out_str(w.sink, glyph_name(font, c));
  out_str(w.sink, "} put\n");
  return true;
}

void start_run(PsWriter& w, int16_t font, uint32_t block, float x, float y, float pitch) {
  ChineseRun& run = w.type3.run;
  run.font = font;
  run.block = block;
  run.style = w.glyph;
  run.x = x;
  run.y = y;
  run.pitch = pitch;
  run.codes.clear();
  run.open = true;
  w.open_kind = RunKind::chinese;
}

}  // namespace

void write_type3_prologue(PsWriter& w) {
  const Style& s = w.options.style;
  Type3State& t = w.type3;
  t.prologue_size_x = s.font_size_x;
  t.advance_check = AdvanceCheck{};
  t.prologue_pitch = std::clamp(static_cast<double>(s.font_size_x + s.dist_x), 0.5 * s.font_size_x,
                                4.0 * s.font_size_x);
  out_str(w.sink, kType3Prologue);
  if (w.facts.unicode_text) out_str(w.sink, kType3UnicodePrologue);
}

std::string unicode_glyph_name(uint32_t code_point) {
  static const char digits[] = "0123456789ABCDEF";
  std::string name = code_point <= 0xFFFF ? "uni" : "u";
  const int width = code_point <= 0xFFFF ? 4 : code_point <= 0xFFFFF ? 5 : 6;
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4)
    name += digits[(code_point >> shift) & 15];
  return name;
}

std::string type3_glyph_name(PsWriter& w, uint8_t lead, uint8_t trail) {
  return code_name(lead_names(w.type3, lead), trail);
}

bool type3_place_glyph(PsWriter& w, int16_t font, const Character& ch, float x, float y,
                       float pitch) {
  Type3State& t = w.type3;
  const CharCode c = char_key(ch);
  const GlyphPlace at = place_of(t, font, c);
  const uint32_t block = at.block;
  const uint8_t trail = at.code;
  if (!glyph_scale_writable(w, font)) return false;
  if (!glyph_defined(w.defined, font, c) && !define_glyph(w, font, ch)) {
    glyph_forget(w.defined, font, c);
    return false;
  }
  // A run is shown with one Type 3 font: it ends where the block changes.
  ChineseRun& run = t.run;
  if (run.open && (run.font != font || run.block != block || run.codes.size() >= kRunMax))
    type3_close_run(w);
  if (!run.open) start_run(w, font, block, x, y, pitch);
  run.codes += static_cast<char>(trail);
  return true;
}

void type3_close_run(PsWriter& w) {
  ChineseRun& run = w.type3.run;
  if (!run.open) return;
  run.open = false;
  w.open_kind = RunKind::none;
  write_matrix_if_changed(w, run.font, run.style);
  out_str(w.sink, run.style.outlined ? "s kM /kg" : "s kM /kf");
  out_str(w.sink, lead_suffix(run.font, run.block));
  out_str(w.sink, " findfont exch makefont setfont ");
  out_f2(w.sink, run.x);
  out_char(w.sink, ' ');
  out_f2(w.sink, run.y);
  // A run at its glyphs' advances is one string for a PDF converter too.
  const bool by_advance =
      run.codes.size() == 1 || advance_is_pitch(w, run.font, run.pitch, run.style);
  if (!by_advance) {
    out_char(w.sink, ' ');
    out_f2(w.sink, run.pitch);
  }
  out_str(w.sink, " <");
  for (char c : run.codes) out_hex2(w.sink, static_cast<unsigned char>(c));
  out_str(w.sink, by_advance ? "> kR r\n" : "> kS r\n");
}

void type3_write_document_glyphs(PsWriter& w) {
  const std::vector<DefinedGlyph> glyphs = glyphs_defined_list(w.defined);
  pack_glyphs(w.type3, glyphs);
  for (const DefinedGlyph& g : glyphs) {
    // The character as the first pass drew it.
    const auto use = w.type3.glyph_uses.find(glyph_set_key(g.font, g.code));
    const uint32_t code_point =
        use != w.type3.glyph_uses.end() ? use->second.code_point : char_unicode(g.code);
    const Character c{code_point,
                      is_big5_char(g.code) ? static_cast<uint16_t>(g.code) : uint16_t{0}};
    if (!define_glyph(w, g.font, c)) glyph_forget(w.defined, g.font, g.code);
  }
}

void type3_page_start(PsWriter& w) {
  w.type3.matrix_written.reset();
}
