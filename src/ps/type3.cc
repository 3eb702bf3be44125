#include "ps/type3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <bitset>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "ps/glyphs.h"
#include "ps/out.h"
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
const char* const kPdfPrologue =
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
    "0 setcharwidth 1 2 scale [1 0 0 0.5 0 0] ustroke} {pop pop 0 0 setcharwidth} ifelse} bind def\n"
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
const char* const kPdfUnicodePrologue =
    "/kun {dup 65535 le {65536 add (uni0000)} {dup 1048575 le {1048576 add (u00000)}\n"
    "{16777216 add (u000000)} ifelse} ifelse dup length string copy\n"
    "exch 16 8 string cvrs dup length 1 sub 1 exch getinterval\n"
    "1 index length 1 index length sub exch 2 index 3 1 roll putinterval cvn} bind def\n"
    "/kencu {256 mul /kvk exch def 256 array 0 1 255 {dup kvk add kun 2 index 3 1 roll put}"
    " for} bind def\n";

// The fonts of a font id are keyed by their block: a Big5 lead byte
// (below 256), kUnicodeBlocks + the code points' block, or kPackBlocks +
// the number of a font the glyphs of a whole document are packed into.
constexpr uint32_t kUnicodeBlocks = 0x100;
constexpr uint32_t kPackBlocks = kUnicodeBlocks + 0x1100;
constexpr uint32_t kPackMax = 0x800;
constexpr uint32_t kBlockCount = kPackBlocks + kPackMax;

// A packed font has every code.
constexpr unsigned kPackSize = 256;

// A document whose glyphs are all known before it is written (a first
// pass counted their uses) has them packed, the most used first, into
// fonts of kPackSize glyphs each: a page then needs a few fonts, not one
// for every lead byte it has, and runs change font far less often. A
// packed glyph's place: its font's number and its code there.
struct PackPlace {
  uint16_t pack;
  uint8_t code;
};
std::unordered_map<uint64_t, uint32_t> glyph_uses;      // by key_of
std::unordered_map<uint64_t, PackPlace> pack_places;    // by key_of
// The Unicode value naming each code of each packed font, per font id (0:
// the name gXX).
std::vector<std::vector<std::array<uint32_t, 256>>> pack_names;

uint64_t key_of(int16_t font, CharCode c) {
  return static_cast<uint64_t>(static_cast<uint16_t>(font)) << 32 | c;
}

// The most characters one show takes; a longer run is shown in parts.
constexpr size_t kRunMax = 256;

struct FontState {
  std::bitset<kBlockCount> blocks;  // blocks whose Type 3 fonts exist
};

std::array<FontState, kFontSlotCount> font_states;  // per font id, fallback fonts too

// The open Chinese run.
struct ChineseRun {
  int16_t font = 0;
  uint32_t block = 0;
  bool outlined = false;
  float x = 0, y = 0, pitch = 0;
  std::string codes;  // the trail bytes
  bool open = false;
};
ChineseRun run;

// The cell matrix last defined as kM, by what it was made of.
struct MatrixKey {
  int16_t fx = 0, fy = 0, rotate = 0, italic = 0, italic_x = 0, italic_y = 0;
  uint16_t width = 0, height = 0;
  bool em = false;
  bool operator==(const MatrixKey&) const = default;
};
std::optional<MatrixKey> matrix_written;

// The size and pitch of the cells the prologue was written for, which
// make the glyphs' advance (a PDF reader then sees no gap between the
// glyphs of a run).
int16_t prologue_size_x = 12;
double prologue_pitch = 14;

// advance_is_pitch's answer for the font, size and pitch asked about last
// (runs keep to them); made again for every document.
struct AdvanceCheck {
  int16_t font = -1, size_x = 0;
  float pitch = 0;
  bool answer = false;
};
AdvanceCheck advance_check;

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
const std::array<uint32_t, 256>& lead_names(uint8_t lead) {
  static std::array<std::optional<std::array<uint32_t, 256>>, 256> made;
  std::optional<std::array<uint32_t, 256>>& names = made[lead];
  if (!names) names = make_lead_names(lead);
  return *names;
}

// The font box in glyph space, whose heights are twice the cell's (see
// kbf).
void out_box(const FontMetrics& m) {
  out_str("[-20 -40 ");
  out_int(static_cast<long>(m.cell_width) + 20);
  out_char(' ');
  out_int(2 * (static_cast<long>(m.cell_height) + 20));
  out_str("] ");
}

// Defines the Type 3 fonts of a block: one that fills and one that
// strokes, sharing their glyphs.
void define_lead_font(int16_t font, uint32_t block) {
  FontState& state = font_states[static_cast<size_t>(font)];
  const FontMetrics m = font_metrics(font);
  const std::string s = lead_suffix(font, block);
  out_str("/kc" + s + " 256 dict def\n/kf" + s + " kc" + s + " ");
  if (block < kUnicodeBlocks || block >= kPackBlocks) {
    out_char('<');
    const std::array<uint32_t, 256>& names =
        block < kUnicodeBlocks ? lead_names(static_cast<uint8_t>(block))
                               : pack_names[static_cast<size_t>(font)][block - kPackBlocks];
    // A lead byte's codes are its trail bytes 40..FE; a packed font's all.
    const int first = block < kUnicodeBlocks ? 0x40 : 0, last = block < kUnicodeBlocks ? 0xFE : 0xFF;
    for (int code = first; code <= last; ++code)
      out_hex4(static_cast<uint16_t>(names[static_cast<size_t>(code)]));
    out_str("> ");
    out_int(first);
    out_str(" kenc ");
  } else {
    out_int(static_cast<long>(block - kUnicodeBlocks));
    out_str(" kencu ");
  }
  out_box(m);
  out_str("{kbf} kT\n/kg" + s + " kc" + s + " /kf" + s + " findfont /Encoding get ");
  out_box(m);
  out_str("{kbs} kT\n");
  state.blocks.set(block);
}

void write_matrix_if_changed(int16_t font) {
  const Settings& s = settings;
  const FontMetrics m = font_metrics(font);
  MatrixKey key{s.font_size_x, s.font_size_y, s.rotate_deg,   s.italic,
                s.italic_x,    s.italic_y,    m.cell_width, m.cell_height, m.em_cell};
  if (!s.italic) key.italic_x = key.italic_y = 0;
  if (matrix_written == key) return;
  matrix_written = key;
  const double fx = s.font_size_x, fy = s.font_size_y;
  out_str("/kM ");
  out_f2(fx / 2);
  out_char(' ');
  out_f2(fy / 2);
  out_char(' ');
  out_f2(static_cast<double>(-s.font_size_x) / 2);
  out_char(' ');
  out_f2(static_cast<double>(-s.font_size_y) / 2);
  out_char(' ');
  // "%.3f" for a font box, as the Big5 fonts have always been written; six
  // significant digits for an em box.
  void (*const scale)(double) = m.em_cell ? out_g6 : out_f3;
  scale(fx / m.cell_width);
  out_char(' ');
  scale(fy / m.cell_height);
  if (s.italic) {
    out_str(" [1 ");
    out_f2(s.italic_y / 100.0);
    out_char(' ');
    out_f2(s.italic_x / 100.0);
    out_str(" 1 0 0]");
  } else {
    out_str(" []");
  }
  out_str(" kfm def\n");
}

// The font of a glyph and its code there: its packed font's, its lead
// byte's, or its 256-block's.
struct GlyphPlace {
  uint32_t block;
  uint8_t code;
};
GlyphPlace place_of(int16_t font, CharCode c) {
  if (!pack_places.empty()) {
    const auto it = pack_places.find(key_of(font, c));
    if (it != pack_places.end()) return GlyphPlace{kPackBlocks + it->second.pack, it->second.code};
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

size_t format_3(char* buf, double v) { return format_fixed(buf, v, 3); }

// A glyph's advance in its font's units: the pitch of the prologue's
// sizes, at the cell scale as the document writes it for them.
double glyph_advance(int16_t font) {
  const FontMetrics m = font_metrics(font);
  const double scale = as_written(static_cast<double>(prologue_size_x) / m.cell_width,
                                  m.em_cell ? format_g6 : format_3);
  return scale > 0 ? prologue_pitch / scale : m.cell_width;
}

// Whether a run of the font at the current size may be shown with its
// glyphs' own advances: they make the run's pitch to within a hair (so
// that 256 glyphs drift by less than a hundredth of a point), and neither
// a rotation nor a slant turns them off the line.
bool advance_is_pitch(int16_t font, float pitch) {
  const Settings& s = settings;
  if (s.rotate_deg != 0 || (s.italic && s.italic_y != 0)) return false;
  AdvanceCheck& last = advance_check;
  if (last.font == font && last.size_x == s.font_size_x && last.pitch == pitch) return last.answer;
  const FontMetrics m = font_metrics(font);
  const double scale =
      as_written(static_cast<double>(s.font_size_x) / m.cell_width, m.em_cell ? format_g6 : format_3);
  const double advance = as_written(glyph_advance(font), format_g6) * scale;
  last = AdvanceCheck{font, s.font_size_x, pitch, std::fabs(advance - pitch) <= 4e-5};
  return last.answer;
}

// The name of the glyph of a code in a font whose codes' names are
// `names` (kenc's): uniXXXX, or gXX where the code has no name of its own.
std::string code_name(const std::array<uint32_t, 256>& names, uint8_t code) {
  if (names[code] != 0) return pdf_unicode_glyph_name(names[code]);
  static const char digits[] = "0123456789ABCDEF";
  return std::string("g") + digits[code >> 4] + digits[code & 15];
}

// The name of a glyph in its font.
std::string glyph_name_in(int16_t font, CharCode c, const GlyphPlace& at) {
  if (at.block >= kPackBlocks)
    return code_name(pack_names[static_cast<size_t>(font)][at.block - kPackBlocks], at.code);
  return is_big5_char(c) ? pdf_glyph_name(static_cast<uint8_t>(at.block), at.code)
                         : pdf_unicode_glyph_name(c - kUnicodeChar);
}

// Packs the glyphs recorded as defined, each font id's the most used first
// (then by code), into fonts of kPackSize codes, named by their Unicode
// characters where the name is one of the BMP's and not yet taken in the
// font; glyphs named past the BMP keep the fonts of their blocks.
void pack_glyphs(const std::vector<DefinedGlyph>& glyphs) {
  pack_places.clear();
  pack_names.clear();
  std::vector<std::vector<std::pair<uint32_t, CharCode>>> by_font;
  for (const DefinedGlyph& g : glyphs) {
    const uint32_t u = char_unicode(g.code);
    if (!is_big5_char(g.code) && u > 0xFFFF) continue;
    const size_t f = static_cast<size_t>(g.font);
    if (f >= by_font.size()) by_font.resize(f + 1);
    const auto it = glyph_uses.find(key_of(g.font, g.code));
    by_font[f].push_back({it == glyph_uses.end() ? 0 : it->second, g.code});
  }
  pack_names.resize(by_font.size());
  for (size_t f = 0; f < by_font.size(); ++f) {
    std::vector<std::pair<uint32_t, CharCode>>& list = by_font[f];
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (list.size() > static_cast<size_t>(kPackMax) * kPackSize) list.resize(kPackMax * kPackSize);
    std::vector<uint32_t> taken;
    for (size_t i = 0; i < list.size(); ++i) {
      const uint16_t pack = static_cast<uint16_t>(i / kPackSize);
      const uint8_t code = static_cast<uint8_t>(i % kPackSize);
      if (pack >= pack_names[f].size()) {
        pack_names[f].push_back({});
        taken.clear();
      }
      const CharCode c = list[i].second;
      uint32_t u = char_unicode(c);
      if (u != 0 && std::find(taken.begin(), taken.end(), u) != taken.end()) u = 0;
      if (u != 0) taken.push_back(u);
      pack_names[f][pack][code] = u;
      pack_places[key_of(static_cast<int16_t>(f), c)] = PackPlace{pack, code};
    }
  }
}

// Reads the glyph and writes its procedure and its entry in the Type 3
// fonts of its block (defined first if they are not yet); false when the
// font has no drawable glyph for it, nothing written.
bool define_glyph(int16_t font, CharCode c) {
  const GlyphPlace at = place_of(font, c);
  const uint32_t block = at.block;
  if (!glyph_load(font, c)) return false;
  if (out_muted()) {
    // A pass that only lays out: whether the glyph can be drawn is all.
    glyph_release();
    return true;
  }
  FontState& state = font_states[static_cast<size_t>(font)];
  if (!state.blocks.test(block)) define_lead_font(font, block);
  const int16_t box[4] = {glyph_path.numbers[0], glyph_path.numbers[1], glyph_path.numbers[2],
                          glyph_path.numbers[3]};
  glyph_define(font, c);
  glyph_release();
  out_str("kc" + lead_suffix(font, block) + " /" + glyph_name_in(font, c, at) + " {");
  out_g6(glyph_advance(font));
  out_char(' ');
  for (int16_t v : box) {
    out_int(v);
    out_char(' ');
  }
  out_str(glyph_name(font, c));
  out_str("} put\n");
  return true;
}

void start_run(int16_t font, uint32_t block, float x, float y, float pitch) {
  run.font = font;
  run.block = block;
  run.outlined = settings.outlined == 1;
  run.x = x;
  run.y = y;
  run.pitch = pitch;
  run.codes.clear();
  run.open = true;
  run_detail::open_kind = RunKind::chinese;
}

}  // namespace

void write_pdf_font_prologue() {
  const Settings& s = settings;
  prologue_size_x = s.font_size_x;
  advance_check = AdvanceCheck{};
  prologue_pitch = std::clamp(static_cast<double>(s.font_size_x + s.dist_x), 0.5 * s.font_size_x,
                              4.0 * s.font_size_x);
  out_str(kPdfPrologue);
  if (settings.unicode_text) out_str(kPdfUnicodePrologue);
}

std::string pdf_unicode_glyph_name(uint32_t code_point) {
  static const char digits[] = "0123456789ABCDEF";
  std::string name = code_point <= 0xFFFF ? "uni" : "u";
  const int width = code_point <= 0xFFFF ? 4 : code_point <= 0xFFFFF ? 5 : 6;
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4) name += digits[(code_point >> shift) & 15];
  return name;
}

std::string pdf_glyph_name(uint8_t lead, uint8_t trail) { return code_name(lead_names(lead), trail); }

bool pdf_place_glyph(int16_t font, CharCode c, float x, float y, float pitch) {
  const GlyphPlace at = place_of(font, c);
  const uint32_t block = at.block;
  const uint8_t trail = at.code;
  if (!glyph_scale_writable(font)) return false;
  if (!glyph_defined(font, c) && !define_glyph(font, c)) {
    glyph_forget(font, c);
    return false;
  }
  if (out_muted()) ++glyph_uses[key_of(font, c)];  // the first pass counts
  // A run is shown with one Type 3 font: it ends where the block changes.
  if (run.open && (run.font != font || run.block != block || run.codes.size() >= kRunMax))
    pdf_close_run();
  if (!run.open) start_run(font, block, x, y, pitch);
  run.codes += static_cast<char>(trail);
  return true;
}

void pdf_close_run() {
  if (!run.open) return;
  run.open = false;
  run_detail::open_kind = RunKind::none;
  if (out_muted()) return;
  write_matrix_if_changed(run.font);
  out_str(run.outlined ? "s kM /kg" : "s kM /kf");
  out_str(lead_suffix(run.font, run.block));
  out_str(" findfont exch makefont setfont ");
  out_f2(run.x);
  out_char(' ');
  out_f2(run.y);
  // A run at its glyphs' advances is one string for a PDF converter too.
  const bool by_advance = run.codes.size() == 1 || advance_is_pitch(run.font, run.pitch);
  if (!by_advance) {
    out_char(' ');
    out_f2(run.pitch);
  }
  out_str(" <");
  for (char c : run.codes) out_hex2(static_cast<unsigned char>(c));
  out_str(by_advance ? "> kR r\n" : "> kS r\n");
}

void pdf_write_document_glyphs() {
  const std::vector<DefinedGlyph> glyphs = glyphs_defined_list();
  pack_glyphs(glyphs);
  for (const DefinedGlyph& g : glyphs)
    if (!define_glyph(g.font, g.code)) glyph_forget(g.font, g.code);
}

void pdf_document_reset() {
  glyph_uses.clear();
  pack_places.clear();
  pack_names.clear();
}

void pdf_page_start() { matrix_written.reset(); }

void pdf_fonts_reset() {
  font_states = {};
  run = ChineseRun{};
  matrix_written.reset();
}
