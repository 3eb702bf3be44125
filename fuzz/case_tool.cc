// kivo_fuzz_case: the fuzz cases as files, for checks that run the built
// kivo binary and for the seed corpus.
//
//   kivo_fuzz_case text INPUT DIR   writes the text case of INPUT into DIR
//                                   (the text and the fixed files; a text
//                                   from a pipe as stdin.txt, for standard
//                                   input) and prints
//                                   kivo's arguments, one a line; exit
//                                   status 2 when the text may pass
//                                   PostScript of its own (@ip, @if)
//   kivo_fuzz_case grammar INPUT DIR  the same for the grammar case (whose
//                                   texts are all KIVO's to answer for)
//   kivo_fuzz_case font INPUT DIR   the same for the font case (the text and
//                                   the font)
//   kivo_fuzz_case eps INPUT DIR    the same for the EPS case (the text, the
//                                   font and the picture x.eps, which is the
//                                   user's PostScript)
//   kivo_fuzz_case seeds DIR        writes the font seed corpus into DIR
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_cases.h"
#include "support/ttf_builder.h"

namespace {

int write_case(const std::string& kind, const char* input, const std::string& dir) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", input);
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const bool text = kind == "text";
  const FuzzCase c = kind == "grammar" ? grammar_case(data, bytes.size())
                     : kind == "font"  ? font_case(data, bytes.size())
                     : kind == "eps"   ? eps_case(data, bytes.size())
                                       : text_case(data, bytes.size());
  for (const FuzzFile& f : c.files)
    if (!write_file(dir + "/" + f.name, f.bytes)) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), f.name.c_str());
      return 1;
    }
  // A text from a pipe: standard input is to be given from stdin.txt.
  if (c.from_pipe && !write_file(dir + "/stdin.txt", c.piped)) {
    std::fprintf(stderr, "cannot write %s/stdin.txt\n", dir.c_str());
    return 1;
  }
  for (size_t i = 1; i < c.args.size(); ++i) std::printf("%s\n", c.args[i].c_str());
  return text && text_case_has_user_postscript(data, bytes.size()) ? 2 : 0;
}

// One seed: the switch byte, the code count byte (no extra codes) and the
// font file; a PostScript run, or the same run as PDF.
bool write_seed(const std::string& dir, const std::string& name, uint8_t switches,
                const std::string& font, bool pdf = false) {
  std::string bytes;
  bytes += static_cast<char>(switches);
  bytes += '\0';
  bytes += font;
  if (pdf) bytes = pdf_input("font", bytes);
  return write_file(dir + "/" + name, bytes);
}

TtfFont seed_font() {
  TtfFont font;
  font.glyphs.push_back(TtfGlyph{});
  font.glyphs.push_back(ttf_rect_glyph(100, 100, 900, 900));
  TtfGlyph curve;
  curve.contours = {{{100, 500, true}, {100, 100, false}, {500, 100, true},
                     {900, 100, false}, {900, 500, true}, {500, 900, false}}};
  font.glyphs.push_back(curve);
  TtfGlyph composite;
  TtfComponent a;
  a.glyph = 1;
  a.scale_kind = TtfScaleKind::two_by_two;
  a.scale_x = 0.5;
  a.scale01 = 0.25;
  a.scale_y = 0.5;
  TtfComponent b;
  b.glyph = 2;
  b.dx = 300;
  b.dy = -20;
  b.scale_kind = TtfScaleKind::x_and_y;
  b.scale_x = 0.75;
  b.scale_y = 0.5;
  composite.components = {a, b};
  font.glyphs.push_back(composite);
  TtfGlyph nested;
  TtfComponent c;
  c.glyph = 3;
  c.dx = 10;
  nested.components = {c};
  font.glyphs.push_back(nested);
  font.box = TtfBox{0, 0, 1000, 1000};
  font.big5 = {{0xA440, 1}, {0xA441, 2}, {0xA442, 3}, {0xA443, 4}, {0x41, 1}};
  font.unicode = {{0x4E00, 1}, {0x4E59, 2}, {0x4E01, 3}, {0x4E03, 4}};
  return font;
}

int write_seeds(const std::string& dir) {
  bool ok = true;
  TtfFont big5 = seed_font();
  ok &= write_seed(dir, "big5", 0x00, build_ttf(big5));
  ok &= write_seed(dir, "big5-of-pdf", 0x00, build_ttf(big5), true);
  ok &= write_seed(dir, "big5-pdf-bold", 0x09, build_ttf(big5));
  ok &= write_seed(dir, "big5-tp-bold-of-pdf", 0x09, build_ttf(big5), true);
  TtfFont short_loca = big5;
  short_loca.index_to_loc_format = 0;
  ok &= write_seed(dir, "big5-short-loca", 0x30, build_ttf(short_loca));
  TtfFont bmp = big5;
  bmp.write_format2 = false;
  bmp.write_format4 = true;
  ok &= write_seed(dir, "unicode-bmp", 0x00, build_ttf(bmp));
  TtfFont full = big5;
  full.write_format2 = false;
  full.write_format12 = true;
  ok &= write_seed(dir, "unicode-full", 0x41, build_ttf(full));
  ok &= write_seed(dir, "unicode-full-of-pdf", 0x41, build_ttf(full), true);
  TtfFont tw = bmp;
  tw.full_name = "KIVO Test TW";
  ok &= write_seed(dir, "collection", 0x00, build_ttc({big5, tw}));
  ok &= write_seed(dir, "collection-face1", 0x04, build_ttc({big5, tw}, false));
  ok &= write_seed(dir, "collection-face1-of-pdf", 0x04, build_ttc({big5, tw}, false), true);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if ((what == "text" || what == "grammar" || what == "font" || what == "eps") && argc == 4)
    return write_case(what, argv[2], argv[3]);
  if (what == "seeds" && argc == 3) return write_seeds(argv[2]);
  std::fprintf(stderr, "usage: kivo_fuzz_case text|grammar|font|eps INPUT DIR | seeds DIR\n");
  return 1;
}
