// English runs: the string of a run, escaped and cut at printers' limit.
#include "ps/runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/settings.h"
#include "driver/test_state.h"
#include "ps/out.h"

namespace {

std::string run_of(const std::string& text, bool outlined) {
  reset_run_state();
  settings.outlined = outlined ? 1 : 0;
  std::string sink;
  out_set_sink(&sink);
  open_run(1, 2);
  for (char c : text) put_run_char(static_cast<unsigned char>(c));
  close_run();
  out_flush();
  out_set_sink(nullptr);
  return sink;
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

}  // namespace
