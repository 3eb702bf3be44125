#include "ps/prologue.h"

#include <cmath>
#include <ctime>

#include "base/sink.h"
#include "base/utf8.h"
#include "ps/gstate.h"
#include "ps/runs.h"
#include "ps/type3.h"

namespace {

// A DSC line holds at most 255 characters: "%%Title: " and the title's
// first 246, escapes counted as written.
constexpr size_t kTitleTextMax = 255 - 9;

const char* const kFixedMacros =
    "/s {gsave} def\n"
    "/r {grestore} def\n"
    "/u {ufill} def\n"
    "/o {ustroke} def\n"
    "/tr {translate} def\n"
    "/rt {rotate} def\n"
    "/lto {lineto} def\n"
    "/rlt {rlineto} def\n"
    "/ssp {save /showpage {} def} bind def\n"
    "/rsp {restore} bind def\n"
    "/cshow {dup stringwidth pop neg 5 -2 roll\n"
    "add add 2 div 3 -1 roll moveto show} def\n";

const char* const kDrawingMacros =
    "/c {show} def\n"
    "/co {true charpath stroke} def\n"
    "/l {moveto lto stroke} def\n"
    "/a {moveto lto lto stroke} def\n";

// Documents with text read as Unicode: "/Name kl" is the font Name in an
// encoding of ASCII as StandardEncoding has it (the quote and grave keep
// their glyphs) and of Latin-1's letters and signs from A0 on, made once a
// font and kept in kld.
const char* const kLatin1Macros =
    "/kle StandardEncoding 0 160 getinterval aload pop\n"
    "ISOLatin1Encoding 160 96 getinterval aload pop 256 array astore def\n"
    "/kld 16 dict def\n"
    "/kl {kld 1 index known {kld exch get} {dup findfont dup length dict begin\n"
    "{1 index /FID ne {def} {pop pop} ifelse} forall /Encoding kle def currentdict end\n"
    "kld length exch definefont dup 3 1 roll kld 3 1 roll put} ifelse} bind def\n";

}  // namespace

namespace {

void out_int_ceil(PsWriter& w, double v) {
  out_int(w.sink, static_cast<long>(std::ceil(v)));
}

// The macros every document defines, after its header comments.
void write_macros(PsWriter& w) {
  const Options& s = w.options;
  const Style& style = s.style;
  out_str(w.sink, kFixedMacros);
  if (w.facts.unicode_text) out_str(w.sink, kLatin1Macros);
  // Vertical writing turns the glyphs a quarter back on the turned page.
  const auto turn =
      static_cast<int16_t>(style.vertical == 1 ? style.rotate_deg + 90 : style.rotate_deg);
  write_rotation(w, turn);

  out_str(w.sink, "/papclr {");
  if (s.paper_rgb == 1) {
    out_f2(w.sink, s.paper_red / 100.0);
    out_char(w.sink, ' ');
    out_f2(w.sink, s.paper_green / 100.0);
    out_char(w.sink, ' ');
    out_f2(w.sink, s.paper_blue / 100.0);
    out_str(w.sink, " setrgbcolor ");
  } else {
    out_f2(w.sink, s.paper_gray / 100.0);
    out_str(w.sink, " setgray ");
  }
  out_str(w.sink, "} def\n");

  out_str(w.sink, "/pblp {0 0 moveto ");
  out_f2(w.sink, s.paper_width);
  out_str(w.sink, " 0 rlt 0 ");
  out_f2(w.sink, s.paper_length);
  out_str(w.sink, " rlt ");
  out_f2(w.sink, -s.paper_width);
  out_str(w.sink, " 0 rlt} def\n");

  out_str(w.sink, "/pb {");
  out_f2(w.sink, s.paper_frame);
  out_str(w.sink, " setlinewidth pblp papclr closepath fill ");
  out_f2(w.sink, style.line_width);
  out_str(w.sink, " setlinewidth} def\n");

  out_str(w.sink, "/g {tr 0 0 moveto ");
  out_size(w.sink, style.font_size_x);
  out_str(w.sink, " 0 rlt 0 ");
  out_size(w.sink, style.font_size_y);
  out_str(w.sink, " rlt ");
  out_size(w.sink, -style.font_size_x);
  out_str(w.sink, " 0 rlt closepath stroke} def\n");

  out_str(w.sink, "/b {tr 0 ");
  out_f2(w.sink, style.font_size_y / 12.0);
  out_str(w.sink, " moveto} def\n");
  out_str(w.sink, kDrawingMacros);

  out_str(w.sink, "/hdlu {r s 0 0 moveto 90 rt 0 ");
  out_f2(w.sink, -s.paper_width);
  out_str(w.sink, " tr} def\n");
  out_str(w.sink, "/hdl {r s 0 0 moveto 270 rt ");
  out_f2(w.sink, -s.paper_length);
  out_str(w.sink, " 0 tr} def\n");
  out_str(w.sink, "/hdpu {r s 0 0 moveto 180 rt ");
  out_f2(w.sink, -s.paper_width);
  out_char(w.sink, ' ');
  out_f2(w.sink, -s.paper_length);
  out_str(w.sink, " tr} def\n");
  out_str(w.sink, "/hdp {r s 0 0 moveto} def\n");
  out_str(w.sink, "/ft {showpage} def\n");
  note_prologue_state(w, style.font_size_x, style.font_size_y, turn);
}

void write_command_comment(PsWriter& w, const std::vector<std::string>& command) {
  out_str(w.sink, "%% generating command:");
  for (const std::string& arg : command) {
    out_char(w.sink, ' ');
    out_comment_text(w.sink, arg);
  }
  out_str(w.sink, "\n%% by KIVO 1.30 8/1 '95 \n");
}

// A PostScript string for pdfmark: printable ASCII as a literal string
// ((, ) and \ escaped), valid UTF-8 that is not all ASCII as UTF-16BE with
// its byte-order mark, as PDF text strings are; other bytes as \ooo.
void out_text_string(PsWriter& w, const std::string& text) {
  bool ascii = true;
  for (unsigned char c : text) ascii &= c >= 0x20 && c < 0x7F;
  std::vector<uint32_t> code_points;
  for (size_t i = 0; !ascii && i < text.size();) {
    uint32_t cp = static_cast<unsigned char>(text[i]);
    const size_t len = cp < 0x80 ? 1 : utf8_sequence(std::string_view(text).substr(i), &cp);
    if (len == 0) {
      code_points.clear();  // no UTF-8: the bytes as they are
      break;
    }
    code_points.push_back(cp);
    i += len;
  }
  if (!code_points.empty()) {
    out_str(w.sink, "<FEFF");
    for (uint32_t cp : code_points) {
      if (cp >= 0x10000) {
        cp -= 0x10000;
        out_hex4(w.sink, static_cast<uint16_t>(0xD800 + (cp >> 10)));
        out_hex4(w.sink, static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
      } else {
        out_hex4(w.sink, static_cast<uint16_t>(cp));
      }
    }
    out_char(w.sink, '>');
    return;
  }
  out_char(w.sink, '(');
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out_char(w.sink, '\\');
      out_char(w.sink, static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out_char(w.sink, static_cast<char>(c));
    } else {
      const char escape[4] = {'\\', static_cast<char>('0' + (c >> 6)),
                              static_cast<char>('0' + (c >> 3 & 7)),
                              static_cast<char>('0' + (c & 7))};
      out_bytes(w.sink, escape, sizeof escape);
    }
  }
  out_char(w.sink, ')');
}

// The header, prolog and setup of a document whose pages stand alone
// (-tp): every comment before any code, every definition and glyph in the
// prolog, the paper and the document's information in the setup.
void write_standalone_prologue(PsWriter& w, const std::string& title,
                               const std::vector<std::string>& command) {
  const Options& s = w.options;
  out_str(w.sink, "%!PS-Adobe-3.0\n%%Title: ");
  out_comment_text(w.sink, title, kTitleTextMax);
  out_str(w.sink, "\n%%Creator: KIVO 1.30\n%%CreationDate: ");
  char date[32] = "";
  const time_t when = static_cast<time_t>(w.facts.creation_time);
  struct tm utc;
  if (::gmtime_r(&when, &utc) != nullptr)
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  out_str(w.sink, date);
  out_char(w.sink, '\n');
  write_command_comment(w, command);
  out_str(w.sink, "%%BoundingBox: 0 0 ");
  out_int_ceil(w, s.paper_width);
  out_char(w.sink, ' ');
  out_int_ceil(w, s.paper_length);
  out_str(w.sink, "\n%%HiResBoundingBox: 0 0 ");
  out_f2(w.sink, s.paper_width);
  out_char(w.sink, ' ');
  out_f2(w.sink, s.paper_length);
  out_str(w.sink, "\n%%DocumentMedia: Plain ");
  out_int_ceil(w, s.paper_width);
  out_char(w.sink, ' ');
  out_int_ceil(w, s.paper_length);
  out_str(w.sink, " 0 () ()\n");
  const std::vector<std::string>& fonts = w.english_fonts_used;
  for (size_t i = 0; i < fonts.size(); ++i) {
    out_str(w.sink, i == 0 ? "%%DocumentNeededResources: font " : "%%+ font ");
    out_comment_text(w.sink, fonts[i]);
    out_char(w.sink, '\n');
  }
  out_str(w.sink, "%%LanguageLevel: 2\n%%Pages: (atend)\n%%PageOrder: Ascend\n%%Orientation: ");
  out_str(w.sink, w.options.style.landscape ? "Landscape" : "Portrait");
  out_str(w.sink, "\n%%EndComments\n%%BeginProlog\n");
  write_macros(w);
  write_type3_prologue(w);
  write_grid_run_prologue(w);
  type3_write_document_glyphs(w);
  out_str(w.sink, "%%EndProlog\n%%BeginSetup\n");
  // The paper asked for where the interpreter can be asked (ps2pdf makes
  // the PDF's page of it); an interpreter that cannot, or a printer that
  // has no such paper, goes on.
  out_str(w.sink, "/setpagedevice where {pop mark {<< /PageSize [");
  out_f2(w.sink, s.paper_width);
  out_char(w.sink, ' ');
  out_f2(w.sink, s.paper_length);
  out_str(w.sink, "] >> setpagedevice} stopped cleartomark} if\n");
  out_str(w.sink, "/pdfmark where {pop [ /Title ");
  out_text_string(w, title);
  out_str(w.sink, " /Creator (KIVO 1.30) /DOCINFO pdfmark} if\n");
  write_rgb(w, w.options.style.red, w.options.style.green, w.options.style.blue);
  out_str(w.sink, "s\n%%EndSetup\n");
}

}  // namespace

void write_prologue(PsWriter& w, const std::string& title,
                    const std::vector<std::string>& command) {
  const Options& s = w.options;
  if (s.type3_fonts) {
    write_standalone_prologue(w, title, command);
    return;
  }
  out_str(w.sink, "%!PS-Adobe-3.0 EPSF-2.0\n");
  out_str(w.sink, "%%Title: ");
  out_comment_text(w.sink, title, kTitleTextMax);
  out_char(w.sink, '\n');
  write_command_comment(w, command);
  write_macros(w);

  out_str(w.sink, "%%BoundingBox: 0 0 ");
  out_f2(w.sink, s.paper_width);
  out_char(w.sink, ' ');
  out_f2(w.sink, s.paper_length);
  out_str(w.sink, "\n%%Pages: (atend)\n%%Orientation: ");
  out_str(w.sink, w.options.style.landscape ? "Landscape" : "Portrait");
  out_str(w.sink, "\n%%EndComments\n");
  write_rgb(w, w.options.style.red, w.options.style.green, w.options.style.blue);
  out_str(w.sink, "s\n");
}

void write_trailer(PsWriter& w, int pages, int16_t no_showpage) {
  if (!no_showpage) out_str(w.sink, "r\n");
  out_str(w.sink, "%%Trailer\n%%Pages: ");
  out_int(w.sink, pages);
  out_str(w.sink, "\n%%EOF\n");
}
