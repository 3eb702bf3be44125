// The widths of the standard English fonts: values read from the URW AFM
// files, the Latin-1 encoding, the straight quotes, unknown names, and the
// committed table against the generator's output.
#include "fonts/english_widths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/options.h"

namespace {

const char* const kAfmDir = "/usr/share/fonts/type1/urw-base35";

struct WidthCase {
  const char* font;
  bool latin1;
  bool straight_quotes;
  uint8_t code;
  uint16_t width;
};

// Widths as the AFM files give them, by font, encoding and quotes.
TEST(EnglishWidths, WidthsOfTheAfmFiles) {
  const WidthCase cases[] = {
      {"Courier", false, false, 'a', 600},
      {"Courier-Bold", true, false, 0xD7, 600},  // multiply
      {"Helvetica", false, false, 'a', 556},
      {"Helvetica", false, false, ' ', 278},
      {"Helvetica", false, false, 0x27, 222},  // quoteright
      {"Helvetica", false, false, 0x60, 222},  // quoteleft
      {"Helvetica", false, false, 0xA9, 191},  // quotesingle
      {"Helvetica", false, false, 0xC1, 333},  // grave
      {"Helvetica", false, false, 0xAE, 500},  // fi
      {"Helvetica-Bold", false, false, 'w', 778},
      {"Helvetica-Narrow", false, false, 'a', 456},
      {"Times-Roman", false, false, 'W', 944},
      {"Times-Roman", false, false, 0x27, 333},  // quoteright
      {"Times-Roman", false, false, 0xF5, 278},  // dotlessi
      {"Times-Roman", false, false, 0xFB, 500},  // germandbls
      {"Times-Bold", false, false, 'm', 833},
      {"Times-Italic", false, false, 'f', 278},
      {"AvantGarde-Book", false, false, 'W', 960},
      {"AvantGarde-Demi", false, false, 'a', 660},
      {"Bookman-Light", false, false, 'm', 940},
      {"Bookman-DemiItalic", false, false, 'Q', 760},
      {"NewCenturySchlbk-Roman", false, false, 'a', 556},
      {"NewCenturySchlbk-BoldItalic", false, false, 'W', 944},
      {"Palatino-Roman", false, false, 'M', 946},
      {"Palatino-Roman", false, false, 0xD0, 1000},  // emdash
      {"ZapfChancery-MediumItalic", false, false, 'a', 420},
      // Symbol and ZapfDingbats in their own encodings.
      {"Symbol", false, false, 'a', 631},  // alpha
      {"Symbol", false, false, ' ', 250},
      {"ZapfDingbats", false, false, '!', 974},  // a1
      // Codes where the encoding has no glyph.
      {"Times-Roman", false, false, 0x00, 0},
      {"Times-Roman", false, false, 0x7F, 0},
      {"Times-Roman", false, false, 0xA0, 0},
      {"Times-Roman", true, false, 0x80, 0},
      // The URW name stands for its font.
      {"NimbusRoman-Regular", false, false, 'W', 944},
      // Text read as Unicode: StandardEncoding below A0, Latin-1 from A0 on.
      {"Times-Roman", true, false, 0xE9, 444},  // eacute
      {"Times-Roman", true, false, 0xFF, 500},  // ydieresis
      {"Times-Roman", true, false, 0x27, 333},  // quoteright, as StandardEncoding
      {"Times-Roman", true, false, 'W', 944},
      {"Helvetica", true, false, 0xA0, 278},        // space
      {"Helvetica", true, false, 0xAD, 333},        // hyphen
      {"Helvetica", true, false, 0xA9, 737},        // copyright
      {"Palatino-Italic", true, false, 0xE9, 389},  // eacute
      {"AvantGarde-Book", true, false, 0xC4, 740},  // Adieresis
      // Straight quotes: 0x27 and 0x60 take quotesingle and grave, in either
      // encoding; other codes keep their widths.
      {"Helvetica", false, true, 0x27, 191},
      {"Helvetica", false, true, 0x60, 333},
      {"Helvetica", true, true, 0x27, 191},
      {"Helvetica", true, true, 0x60, 333},
      {"Times-Roman", false, true, 0x27, 180},
      {"Times-Roman", true, true, 0x60, 333},
      {"Helvetica", false, true, 'a', 556},
      {"Times-Roman", true, true, 0xE9, 444},
      {"Courier", false, true, 0x27, 600},
  };
  for (const WidthCase& c : cases) {
    const EnglishWidths w = english_widths(c.font, c.latin1, c.straight_quotes);
    EXPECT_TRUE(w.known) << c.font;
    EXPECT_EQ((*w.widths)[c.code], c.width)
        << c.font << (c.latin1 ? " Latin-1" : "") << (c.straight_quotes ? " straight" : "")
        << " code " << int(c.code);
  }
}

// A name that is no standard font gets Courier's 600 for every code.
TEST(EnglishWidths, UnknownNamesTakeCouriersWidth) {
  const char* const names[] = {"",      "Garamond",        "courier",
                               "Times", "Helvetica-Light", "Times-Roman "};
  for (const char* name : names) {
    for (const bool latin1 : {false, true}) {
      const EnglishWidths w = english_widths(name, latin1, false);
      EXPECT_FALSE(w.known) << '"' << name << '"';
      for (const uint8_t code : {uint8_t{0x00}, uint8_t{'a'}, uint8_t{0x27}, uint8_t{0xE9}})
        EXPECT_EQ((*w.widths)[code], 600) << '"' << name << "\" code " << int(code);
    }
  }
}

// Every family and style of the default English font table has widths.
TEST(EnglishWidths, DefaultFontTableIsKnown) {
  for (const EnglishFontRow& row : Options::default_english_fonts()) {
    for (const std::string& style : row.style) {
      const std::string name = row.family + style;
      EXPECT_TRUE(english_widths(name, false, false).known) << name;
      EXPECT_NE((*english_widths(name, true, false).widths)['e'], 0) << name;
    }
  }
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The committed table is what the generator makes from the installed AFM
// files.
TEST(EnglishWidths, CommittedTableMatchesGenerator) {
  struct stat st;
  if (::stat(kAfmDir, &st) != 0)
    GTEST_SKIP() << "fonts-urw-base35 not installed (no " << kAfmDir << ")";
  if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  char out_path[] = "/tmp/kivo_english_widths_XXXXXX";
  const int fd = ::mkstemp(out_path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string source = KIVO_SOURCE_DIR;
  const std::string command = "python3 '" + source + "/scripts/make_english_widths.py' '" +
                              kAfmDir + "' > '" + out_path + "'";
  const int status = std::system(command.c_str());
  const std::string made = read_all(out_path);
  std::remove(out_path);
  ASSERT_EQ(status, 0) << command;
  EXPECT_EQ(made, read_all(source + "/src/fonts/english_widths.inc")) << "regenerate: " << command;
}

}  // namespace
