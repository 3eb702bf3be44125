// English runs: the string of a run, escaped and cut at printers' limit;
// the grid runs of -tp, which go on while the cells follow at one pitch.
#include "ps/runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sink.h"
#include "support/test_run.h"

namespace {

std::string run_of(const std::string& text, bool outlined) {
  auto run = make_test_run();
  run->ps.english_outlined = outlined;
  return capture_output(*run, [&] {
    open_run(run->ps, 1, 2);
    for (char c : text) put_run_char(run->ps, static_cast<unsigned char>(c));
    close_run(run->ps);
  });
}

std::string escaped(const std::string& text) {
  std::string e;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') e += '\\';
    e += c;
  }
  return e;
}

// The strings of a run as written, between "b (" and the run's end.
std::vector<std::string> strings_of(const std::string& run, bool outlined) {
  const std::string open = "s 1.00 2.00 b (";
  const std::string end = outlined ? ") co r\n" : ") c r\n";
  const std::string next = outlined ? ") true charpath currentpoint stroke moveto (" : ") c (";
  EXPECT_EQ(run.substr(0, open.size()), open);
  EXPECT_GE(run.size(), open.size() + end.size());
  EXPECT_EQ(run.substr(run.size() - end.size()), end);
  const std::string body = run.substr(open.size(), run.size() - open.size() - end.size());
  std::vector<std::string> strings;
  size_t from = 0;
  for (size_t at = body.find(next); at != std::string::npos; at = body.find(next, from)) {
    strings.push_back(body.substr(from, at - from));
    from = at + next.size();
  }
  strings.push_back(body.substr(from));
  return strings;
}

struct RunCase {
  const char* name;
  std::string text;
  std::vector<size_t> sizes;  // of the strings, as written
};

TEST(PsRuns, StringsOfAtMost65535BytesAsWritten) {
  const RunCase cases[] = {
      {"Short", "Hello (world)", {15}},
      {"ExactlyTheLimit", std::string(65535, 'a'), {65535}},
      {"OneByteMore", std::string(65536, 'a'), {65535, 1}},
      // An escaped byte is never cut from its backslash.
      {"EscapeAtTheLimit", std::string(65534, 'a') + "(b", {65534, 3}},
      {"Escapes", std::string(40000, ')'), {65534, 14466}},
      {"ThreeStrings", std::string(140000, 'x'), {65535, 65535, 8930}},
  };
  for (const RunCase& c : cases) {
    for (const bool outlined : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (outlined ? " outlined" : ""));
      const std::vector<std::string> strings = strings_of(run_of(c.text, outlined), outlined);
      std::vector<size_t> sizes;
      std::string joined;
      for (const std::string& s : strings) {
        sizes.push_back(s.size());
        joined += s;
        // Each string is whole: it does not end in the middle of an escape.
        size_t backslashes = 0;
        for (size_t i = s.size(); i > 0 && s[i - 1] == '\\'; --i) ++backslashes;
        EXPECT_EQ(backslashes % 2, 0u);
      }
      EXPECT_EQ(sizes, c.sizes);
      EXPECT_EQ(joined, escaped(c.text));
    }
  }
}

// Characters at (x, y) given to the grid runs, and what is written.
struct Placed {
  float x, y;
  char ch;
};

std::string grid_of(const std::vector<Placed>& placed, bool outlined = false) {
  auto run = make_test_run();
  return capture_output(*run, [&] {
    for (const Placed& p : placed)
      put_grid_char(run->ps, p.x, p.y, static_cast<unsigned char>(p.ch), outlined);
    close_run(run->ps);
  });
}

std::vector<Placed> line_at(float x, float y, float pitch, const std::string& text) {
  std::vector<Placed> placed;
  for (char c : text) {
    placed.push_back({x, y, c});
    x += pitch;
  }
  return placed;
}

TEST(PsGridRuns, ALineIsOneString) {
  const struct {
    const char* name;
    std::vector<Placed> placed;
    bool outlined;
    std::string written;
  } cases[] = {
      {"Line", line_at(36, 744, 7, "a (b) \\c"), false, "3600 700 744.00 (a \\(b\\) \\\\c) kE\n"},
      {"Outlined", line_at(36, 744, 7, "ab"), true, "3600 700 744.00 (ab) kO\n"},
      {"OneCharacter", line_at(36.5f, 10, 7, "x"), false, "3650 0 10.00 (x) kE\n"},
      // A pitch of a fraction of a hundredth: the cells are where "%.2f"
      // puts them, which is no longer one pitch from the first.
      {"PitchOffTheHundredths", line_at(0, 0, 6.125f, "abcd"), false,
       "0 612 0.00 (ab) kE\n1225 613 0.00 (cd) kE\n"},
      // Blanks go on in a run (but for those at its end) and open none; a
      // pen moved by a code or a tab, or another line, begins a new run.
      {"Blanks", line_at(0, 0, 5, "  ab  c  "), false, "1000 500 0.00 (ab  c) kE\n"},
      {"Moved",
       {{0, 0, 'a'}, {5, 0, 'b'}, {20, 0, 'c'}, {25, 0, 'd'}},
       false,
       "0 500 0.00 (ab) kE\n2000 500 0.00 (cd) kE\n"},
      {"NextLine",
       {{0, 20, 'a'}, {5, 20, 'b'}, {10, 0, 'c'}},
       false,
       "0 500 20.00 (ab) kE\n1000 0 0.00 (c) kE\n"},
      {"Backwards",
       {{10, 0, 'a'}, {5, 0, 'b'}, {0, 0, 'c'}, {0, 0, 'd'}},
       false,
       "1000 -500 0.00 (abc) kE\n0 0 0.00 (d) kE\n"},
      // Where the hundredths are no exact integer of the interpreter, or
      // "-0.00", the form of the default mode.
      {"FarOff",
       {{3e7f, 0, 'a'}, {0, 0, 'b'}},
       false,
       "s 30000000.00 0.00 b (a) c r\n0 0 0.00 (b) kE\n"},
      {"MinusZero", {{-0.001f, 0, 'a'}}, false, "s -0.00 0.00 b (a) c r\n"},
      {"Negative", line_at(-14, 0, 7, "ab"), false, "-1400 700 0.00 (ab) kE\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grid_of(c.placed, c.outlined), c.written);
  }
}

TEST(PsGridRuns, StringsStayWithinPrintersLimit) {
  // An escaped byte is never cut from its backslash.
  std::string text = std::string(65534, 'a') + "(b";
  const std::string doc = grid_of(line_at(0, 0, 1, text));
  const std::string first = "0 100 0.00 (" + std::string(65534, 'a') + ") kE\n";
  ASSERT_EQ(doc.substr(0, first.size()), first);
  EXPECT_EQ(doc.substr(first.size()), "6553400 100 0.00 (\\(b) kE\n");
}

}  // namespace
