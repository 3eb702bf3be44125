// Big5 to Unicode: the C library's converters, the ETen extension and the
// private-use code points of the Big5-era fonts; the compiled-in tables
// against the converters asked at test time, for every code and code
// point, and against the output of their generator.
#include "base/big5_unicode.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(TtfBig5Unicode, KnownCodes) {
  const struct {
    uint8_t lead, trail;
    uint32_t unicode;
  } cases[] = {
      {0xA4, 0x40, 0x4E00},  // the first hanzi
      {0xA1, 0x40, 0x3000},  // ideographic space
      {0xA2, 0x77, 0x2500},  // box drawing light horizontal
      {0xA4, 0xA4, 0x4E2D},  // zhong
      {0xA4, 0xE5, 0x6587},  // wen (text)
      {0xBA, 0xF4, 0x7DB2},  // wang (net)
      {0xF9, 0xD5, 0x9F98},  // last hanzi of the main range
      {0xC8, 0x7E, 0},       // no character assigned here
      // The ETen extension, which the converters give as private use.
      {0xC6, 0xA1, 0x2460},   // circled digit one
      {0xC6, 0xBF, 0x2F02},   // Kangxi radical dot
      {0xC6, 0xD9, 0x02C6},   // modifier circumflex
      {0xC6, 0xE7, 0x3041},   // hiragana small a
      {0xC7, 0x5E, 0x3077},   // hiragana pu
      {0xC7, 0xC4, 0x30C8},   // katakana to
      {0xC7, 0xF3, 0x0410},   // Cyrillic A
      {0xC8, 0x7A, 0x200CC},  // beyond the BMP
      {0xF9, 0xFE, 0x2593},   // dark shade
      {0xA3, 0xE1, 0x20AC},   // euro sign
      {0x81, 0x40, 0},        // user-defined area: no Unicode character to draw
      {0xA4, 0x7F, 0},        // not a trail byte
      {0xA4, 0xFF, 0},        // not a trail byte
      {0x80, 0x40, 0},        // not a lead byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(big5_to_unicode(c.lead, c.trail), c.unicode)
        << std::hex << int(c.lead) << " " << int(c.trail);
}

// Where the Big5-era fonts keep what Unicode lacked: the converters'
// private-use code points, and for the user-defined area FA40..FEFE
// Windows' U+E000 + 157 x (lead - FA) + the trail's place in its row.
TEST(TtfBig5Unicode, PrivateUse) {
  const struct {
    uint8_t lead, trail;
    uint32_t code_point;
  } cases[] = {
      {0xC6, 0xA1, 0xF6B1}, {0xC6, 0xD9, 0xF6E9}, {0xC7, 0x40, 0xF70F}, {0xC8, 0xFE, 0xF848},
      {0xFA, 0x40, 0xE000}, {0xFA, 0x7E, 0xE03E}, {0xFA, 0xA1, 0xE03F}, {0xFB, 0x40, 0xE09D},
      {0xFE, 0xFE, 0xE310}, {0xA4, 0x40, 0},      {0x81, 0x40, 0},      {0xFA, 0x7F, 0},
      {0xC6, 0x7E, 0},      {0xC7, 0x7F, 0},      {0xFE, 0xFF, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(big5_private_use(c.lead, c.trail), c.code_point)
        << std::hex << int(c.lead) << " " << int(c.trail);
}

// Back to Big5: the lowest code of those that give a code point, its
// character or its private-use code point.
TEST(TtfBig5Unicode, BackToBig5) {
  const struct {
    uint32_t code_point;
    uint16_t big5;
  } cases[] = {
      {0x4E00, 0xA440}, {0x5341, 0xA2CC},  // also A451
      {0x2550, 0xA2A4},                    // also F9F9
      {0x2460, 0xC6A1}, {0xF6B1, 0xC6A1},  // ETen's circled one, both ways
      {0xE000, 0xFA40}, {0xE310, 0xFEFE}, {0x20AC, 0xA3E1}, {0x200CC, 0},
      {0x41, 0},        {0, 0},           {0xFFFF, 0},      {0x10FFFF, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unicode_to_big5(c.code_point), c.big5) << std::hex << c.code_point;
}

// The ETen characters of C6A1..C8FE, 157 codes a lead.
const uint32_t kEten[3 * 157] = {
#include "base/eten_table.inc"
};

bool is_trail(int b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

int trail_place(int trail) {
  return trail <= 0x7E ? trail - 0x40 : trail - 0xA1 + 63;
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter open_converter(const char* from) {
  const iconv_t cd = iconv_open("UTF-32BE", from);
  return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// The code points a converter gives for one code, after a reset and, when
// asked, a flush (a letter held back for a combining mark comes then);
// nothing when it refuses the code or leaves a byte.
std::optional<std::vector<uint32_t>> convert(const Converter& cd, int lead, int trail, bool flush) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[16];
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t in_left = 2, out_left = sizeof out;
  iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1))
    return std::nullopt;
  if (flush) iconv(cd.get(), nullptr, nullptr, &out_ptr, &out_left);
  if (in_left != 0) return std::nullopt;
  std::vector<uint32_t> cps;
  for (size_t i = 0; i + 4 <= sizeof out - out_left; i += 4)
    cps.push_back(static_cast<uint32_t>(out[i]) << 24 | static_cast<uint32_t>(out[i + 1]) << 16 |
                  static_cast<uint32_t>(out[i + 2]) << 8 | out[i + 3]);
  return cps;
}

// Every answer, asked of the C library's converters now, code by code: for
// Big5, BIG5 and then CP950 where BIG5 gives no one character, private use
// apart, the ETen characters over it, Windows' private use in FA40..FEFE,
// and the lowest code back; for HKSCS, one or two code points.
struct Reference {
  std::vector<uint32_t> unicode = std::vector<uint32_t>(1 << 16);
  std::vector<uint32_t> private_use = std::vector<uint32_t>(1 << 16);
  std::vector<uint16_t> back = std::vector<uint16_t>(1 << 16);
  std::vector<std::vector<uint32_t>> hkscs = std::vector<std::vector<uint32_t>>(1 << 16);
};

std::unique_ptr<Reference> make_reference() {
  const Converter primary = open_converter("BIG5"), fallback = open_converter("CP950");
  const Converter hkscs = open_converter("BIG5-HKSCS");
  if (!primary || !fallback || !hkscs) return nullptr;
  auto ref = std::make_unique<Reference>();
  const auto one = [](const Converter& cd, int lead, int trail) {
    const auto cps = convert(cd, lead, trail, false);
    return cps && cps->size() == 1 ? (*cps)[0] : 0;
  };
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!is_trail(trail)) continue;
      const size_t at = static_cast<size_t>(lead << 8 | trail);
      uint32_t u = one(primary, lead, trail);
      if (u == 0) u = one(fallback, lead, trail);
      if (u >= 0xE000 && u <= 0xF8FF) {
        ref->private_use[at] = u;
        u = 0;
      }
      if (lead >= 0xC6 && lead <= 0xC8 && kEten[(lead - 0xC6) * 157 + trail_place(trail)] != 0)
        u = kEten[(lead - 0xC6) * 157 + trail_place(trail)];
      if (lead >= 0xFA && ref->private_use[at] == 0)
        ref->private_use[at] = 0xE000 + 157 * static_cast<uint32_t>(lead - 0xFA) +
                               static_cast<uint32_t>(trail_place(trail));
      ref->unicode[at] = u;
      const auto cps = convert(hkscs, lead, trail, true);
      if (cps && (cps->size() == 1 || cps->size() == 2)) ref->hkscs[at] = *cps;
    }
  }
  for (size_t at = 0x8140; at < ref->unicode.size(); ++at)
    for (const uint32_t u : {ref->unicode[at], ref->private_use[at]})
      if (u != 0 && u <= 0xFFFF && ref->back[u] == 0) ref->back[u] = static_cast<uint16_t>(at);
  return ref;
}

// Made once for the tests of this program; null when the C library has no
// Big5 converters.
const Reference* reference() {
  static const std::unique_ptr<Reference> ref = make_reference();
  return ref.get();
}

// Counts the inputs where the tables and the converters differ, showing
// the first few.
struct Differences {
  int count = 0;
  void add(const std::string& what) {
    if (++count <= 10) ADD_FAILURE() << what;
  }
};

std::string hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%04X", v);
  return s;
}

std::string code_points(const std::vector<uint32_t>& cps) {
  std::string s;
  for (const uint32_t cp : cps) s += " U+" + hex(cp);
  return cps.empty() ? " none" : s;
}

TEST(Big5Tables, EveryCodeAsTheConvertersGiveIt) {
  const Reference* ref = reference();
  if (ref == nullptr) GTEST_SKIP() << "the C library has no BIG5, CP950 or BIG5-HKSCS converter";
  Differences d;
  for (int lead = 0; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const uint8_t l = static_cast<uint8_t>(lead), t = static_cast<uint8_t>(trail);
      const size_t at = static_cast<size_t>(lead << 8 | trail);
      const std::string code = hex(static_cast<uint32_t>(at));
      if (big5_to_unicode(l, t) != ref->unicode[at])
        d.add(code + ": U+" + hex(big5_to_unicode(l, t)) + ", the converters U+" +
              hex(ref->unicode[at]));
      const Character c = big5_character(l, t);
      if (c.code_point != ref->unicode[at] || c.big5 != at) d.add(code + ": its character");
      if (big5_private_use(l, t) != ref->private_use[at])
        d.add(code + ": private use U+" + hex(big5_private_use(l, t)) + ", the converters U+" +
              hex(ref->private_use[at]));
      uint32_t cps[2] = {0xFFFFFFFF, 0xFFFFFFFF};
      const int n = hkscs_code_points(l, t, cps);
      const std::vector<uint32_t> got(cps, cps + std::clamp(n, 0, 2));
      if (got != ref->hkscs[at] || (n == 0 && cps[0] != 0))
        d.add(code + ": HKSCS" + code_points(got) + " (cps[0] " + hex(cps[0]) + "), the converter" +
              code_points(ref->hkscs[at]));
    }
  }
  EXPECT_EQ(d.count, 0);
}

TEST(Big5Tables, EveryCodePointBackAsTheConvertersGiveIt) {
  const Reference* ref = reference();
  if (ref == nullptr) GTEST_SKIP() << "the C library has no BIG5, CP950 or BIG5-HKSCS converter";
  Differences d;
  for (uint32_t u = 0; u <= 0x10FFFF; ++u) {
    const uint16_t want = u <= 0xFFFF ? ref->back[u] : 0;
    if (unicode_to_big5(u) != want)
      d.add("U+" + hex(u) + ": " + hex(unicode_to_big5(u)) + ", the converters " + hex(want));
    const Character c = unicode_character(u);
    const uint32_t want_cp = want != 0 ? ref->unicode[want] : u;
    if (c.big5 != want || c.code_point != want_cp) d.add("U+" + hex(u) + ": its character");
  }
  EXPECT_EQ(d.count, 0);
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts differ, as "line N: A | B"; "" for none.
std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream in_a(a), in_b(b);
  std::string line_a, line_b;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
    const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (!more_a && !more_b) return a == b ? "" : "the last line's end";
    if (!more_a) line_a = "(end)";
    if (!more_b) line_b = "(end)";
    if (!more_a || !more_b || line_a != line_b)
      return "line " + std::to_string(n) + ": " + line_a + " | " + line_b;
  }
}

// The committed tables are what their generator makes from this C
// library's converters.
TEST(Big5Tables, CommittedTablesMatchGenerator) {
  if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  if (reference() == nullptr)
    GTEST_SKIP() << "the C library has no BIG5, CP950 or BIG5-HKSCS converter";
  const std::string source = KIVO_SOURCE_DIR;
  for (const std::string table : {"big5", "hkscs"}) {
    char out_path[] = "/tmp/kivo_big5_tables_XXXXXX";
    const int fd = ::mkstemp(out_path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string command =
        "python3 '" + source + "/scripts/make_big5_tables.py' " + table + " > '" + out_path + "'";
    const int status = std::system(command.c_str());
    const std::string made = read_all(out_path);
    std::remove(out_path);
    ASSERT_EQ(status, 0) << command;
    EXPECT_EQ(first_difference(made, read_all(source + "/src/base/" + table + "_table.inc")), "")
        << "regenerate: " << command;
  }
}

}  // namespace
