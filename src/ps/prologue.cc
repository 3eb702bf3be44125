#include "ps/prologue.h"

#include "driver/settings.h"
#include "ps/gstate.h"
#include "ps/out.h"
#include "ps/type3.h"

namespace {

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

void write_prologue(const std::string& title, const std::vector<std::string>& command) {
  const Settings& s = settings;
  out_str("%!PS-Adobe-3.0 EPSF-2.0\n");
  out_str("%%Title: ");
  out_comment_text(title);
  out_str("\n%% generating command:");
  for (const std::string& arg : command) {
    out_char(' ');
    out_comment_text(arg);
  }
  out_str("\n%% by KIVO 1.30 8/1 '95 \n");
  out_str(kFixedMacros);
  if (s.unicode_text) out_str(kLatin1Macros);
  write_rotation(s.rotate_deg);

  out_str("/papclr {");
  if (s.paper_rgb == 1) {
    out_f2(s.paper_red / 100.0);
    out_char(' ');
    out_f2(s.paper_green / 100.0);
    out_char(' ');
    out_f2(s.paper_blue / 100.0);
    out_str(" setrgbcolor ");
  } else {
    out_f2(s.paper_gray / 100.0);
    out_str(" setgray ");
  }
  out_str("} def\n");

  out_str("/pblp {0 0 moveto ");
  out_f2(s.paper_width);
  out_str(" 0 rlt 0 ");
  out_f2(s.paper_length);
  out_str(" rlt ");
  out_f2(-s.paper_width);
  out_str(" 0 rlt} def\n");

  out_str("/pb {");
  out_f2(s.paper_frame);
  out_str(" setlinewidth pblp papclr closepath fill ");
  out_f2(s.line_width);
  out_str(" setlinewidth} def\n");

  out_str("/g {tr 0 0 moveto ");
  out_int(s.font_size_x);
  out_str(" 0 rlt 0 ");
  out_int(s.font_size_y);
  out_str(" rlt ");
  out_int(-s.font_size_x);
  out_str(" 0 rlt closepath stroke} def\n");

  out_str("/b {tr 0 ");
  out_f2(s.font_size_y / 12.0);
  out_str(" moveto} def\n");
  out_str(kDrawingMacros);

  out_str("/hdlu {r s 0 0 moveto 90 rt 0 ");
  out_f2(-s.paper_width);
  out_str(" tr} def\n");
  out_str("/hdl {r s 0 0 moveto 270 rt ");
  out_f2(-s.paper_length);
  out_str(" 0 tr} def\n");
  out_str("/hdpu {r s 0 0 moveto 180 rt ");
  out_f2(-s.paper_width);
  out_char(' ');
  out_f2(-s.paper_length);
  out_str(" tr} def\n");
  out_str("/hdp {r s 0 0 moveto} def\n");
  out_str("/ft {showpage} def\n");
  if (s.pdf_fonts) write_pdf_font_prologue();

  out_str("%%BoundingBox: 0 0 ");
  out_f2(s.paper_width);
  out_char(' ');
  out_f2(s.paper_length);
  out_str("\n%%Pages: (atend)\n%%Orientation: ");
  out_str(s.landscape ? "Landscape" : "Portrait");
  out_str("\n%%EndComments\n");
  write_rgb(s.red, s.green, s.blue);
  out_str("s\n");
}

void write_trailer(int pages, int16_t no_showpage) {
  if (!no_showpage) out_str("r\n");
  out_str("%%Trailer\n%%Pages: ");
  out_int(pages);
  out_str("\n%%EOF\n");
}
