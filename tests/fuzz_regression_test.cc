// Replays every committed fuzz input, the seeds (fuzz/corpus) and every
// input that ever made a fuzz target fail (fuzz/regression), through the
// same cases the fuzz targets run, each twice: as it is, and with its bit
// of PDF output set (pdf_input: the same run written as PDF). Built with
// the sanitizers, this is where an old crash would show again. Every PDF
// must pass `qpdf --check`, whatever the run's status (a run that stops
// after its first page began still ends its PDF). Every PostScript
// document KIVO finished must be read by Ghostscript to its end, unless it
// holds PostScript of the user's own that the interpreter refuses by
// itself (a text's @ip, or its @if of a file other than the fixed picture;
// a picture that is no good alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "fuzz/fuzz_cases.h"
#include "support/pdf_checks.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_of(const std::string& kind) {
  std::vector<fs::path> found;
  for (const char* set : {"corpus", "regression"}) {
    const fs::path dir = fs::path(KIVO_SOURCE_DIR) / "fuzz" / set / kind;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.')
        found.push_back(e.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The picture of an EPS case, as a document of its own.
std::string picture_of(const FuzzCase& c) {
  for (const FuzzFile& f : c.files)
    if (f.name == "x.eps") return f.bytes;
  return "";
}

const uint8_t* data_of(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

// Each input of the target, as it is and as the same run writing PDF (one
// entry when the input chooses PDF already).
struct Input {
  std::string label;  // the file, and " as PDF" for the second run
  std::string bytes;
};

std::vector<Input> runs_of(const std::string& kind) {
  std::vector<Input> runs;
  for (const fs::path& p : inputs_of(kind)) {
    const std::string bytes = read_bytes(p);
    runs.push_back({p.string(), bytes});
    const std::string pdf = pdf_input(kind, bytes);
    if (pdf != bytes) runs.push_back({p.string() + " as PDF", pdf});
  }
  return runs;
}

FuzzCase case_of(const std::string& kind, const std::string& bytes) {
  const uint8_t* data = data_of(bytes);
  if (kind == "font") return font_case(data, bytes.size());
  if (kind == "text") return text_case(data, bytes.size());
  if (kind == "eps") return eps_case(data, bytes.size());
  return grammar_case(data, bytes.size());
}

// The PDF bit of an input adds -of pdf to its run and changes nothing else:
// the arguments but those two and every file are as they were, for every
// input kept and for inputs too short to hold the bit.
TEST(FuzzCases, PdfBitAddsOnlyTheFormat) {
  for (const std::string kind : {"font", "text", "eps", "grammar"}) {
    std::vector<std::string> inputs = {"", std::string(1, '\x01'), std::string(2, '\x02')};
    for (const fs::path& p : inputs_of(kind)) inputs.push_back(read_bytes(p));
    for (const std::string& bytes : inputs) {
      SCOPED_TRACE(kind + " input of " + std::to_string(bytes.size()) + " bytes");
      const FuzzCase pdf = case_of(kind, pdf_input(kind, bytes));
      EXPECT_EQ(pdf_input(kind, pdf_input(kind, bytes)), pdf_input(kind, bytes));
      std::vector<std::string> args = pdf.args;
      const auto of = std::find(args.begin(), args.end(), "-of");
      ASSERT_TRUE(of != args.end() && of + 1 != args.end() && of[1] == "pdf");
      args.erase(of, of + 2);
      FuzzCase plain = case_of(kind, bytes);
      const auto plain_of = std::find(plain.args.begin(), plain.args.end(), "-of");
      if (plain_of != plain.args.end()) {
        // The input chose PDF already.
        EXPECT_EQ(pdf_input(kind, bytes), bytes);
        plain.args.erase(plain_of, plain_of + 2);
      }
      EXPECT_EQ(args, plain.args);
      ASSERT_EQ(pdf.files.size(), plain.files.size());
      for (size_t i = 0; i < pdf.files.size(); ++i) {
        EXPECT_EQ(pdf.files[i].name, plain.files[i].name);
        EXPECT_TRUE(pdf.files[i].bytes == plain.files[i].bytes) << pdf.files[i].name;
      }
    }
  }
}

// A text case's pipe bit gives its text on standard input ("-"), through
// a pipe that gives the ASCII start first and the rest once it was read:
// the run reads the same characters as from the file, in either encoding,
// in one pass or two, and writes a document that checks.
TEST(FuzzCases, PipedTextReadsAsTheFileDoes) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8 after ASCII", "ab\n\xE4\xB8\x80 cd\n"},
      {"Big5 after ASCII", "ab\n\xA4\x40 cd\n"},
      {"ASCII alone", "ab cd\n"},
      {"no ASCII first", "\xE4\xB8\x80\n"},
  };
  for (const Case& c : cases) {
    for (const uint8_t switches : {uint8_t{0}, uint8_t{2}}) {  // -tp
      SCOPED_TRACE(std::string(c.name) + (switches != 0 ? " -tp" : ""));
      std::string file = {static_cast<char>(switches), '\0', '\0'};
      file += c.text;
      std::string piped = file;
      piped[2] = '\x40';
      const FuzzCase from_pipe = case_of("text", piped);
      ASSERT_TRUE(from_pipe.from_pipe);
      EXPECT_EQ(from_pipe.args.back(), "-");
      EXPECT_EQ(from_pipe.piped, c.text);
      const FuzzResult a = fuzz_run(case_of("text", file));
      const FuzzResult b = fuzz_run(from_pipe);
      EXPECT_EQ(a.status, 0);
      EXPECT_EQ(b.status, 0);
      EXPECT_EQ(gs_check(b.document), "");
      const bool chinese = c.text.find_first_of("\xA4\xE4") != std::string::npos;
      EXPECT_EQ(a.document.find("d3a440") != std::string::npos, chinese);
      EXPECT_EQ(b.document.find("d3a440") != std::string::npos, chinese);
      EXPECT_NE(b.document.find("%%Title: (standard input)"), std::string::npos);
    }
  }
}

// "" when qpdf has nothing to say of the PDF.
std::string pdf_check(const std::string& document) {
  TempDir dir;
  dir.write({"doc.pdf", document});
  return qpdf_check(dir.path + "/doc.pdf");
}

// The check of a run's document: qpdf for every PDF; Ghostscript for a
// finished PostScript document when `postscript_checked`.
void check_document(const FuzzResult& r, bool postscript_checked) {
  EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
  if (is_pdf(r.document)) {
    EXPECT_EQ(pdf_check(r.document), "");
  } else if (r.status == 0 && postscript_checked) {
    EXPECT_EQ(gs_check(r.document), "");
  }
}

TEST(FuzzRegression, FontInputs) {
  const std::vector<Input> runs = runs_of("font");
  EXPECT_FALSE(runs.empty());
  for (const Input& in : runs) {
    SCOPED_TRACE(in.label);
    check_document(fuzz_run(font_case(data_of(in.bytes), in.bytes.size())), true);
  }
}

TEST(FuzzRegression, TextInputs) {
  const std::vector<Input> runs = runs_of("text");
  EXPECT_FALSE(runs.empty());
  for (const Input& in : runs) {
    SCOPED_TRACE(in.label);
    const uint8_t* data = data_of(in.bytes);
    check_document(fuzz_run(text_case(data, in.bytes.size())),
                   !text_case_has_user_postscript(data, in.bytes.size()));
  }
}

TEST(FuzzRegression, GrammarInputs) {
  const std::vector<Input> runs = runs_of("grammar");
  EXPECT_FALSE(runs.empty());
  for (const Input& in : runs) {
    SCOPED_TRACE(in.label);
    const FuzzResult r = fuzz_run(grammar_case(data_of(in.bytes), in.bytes.size()));
    // A help screen is no document.
    check_document(r, r.document.rfind("%!PS", 0) == 0);
  }
}

TEST(FuzzRegression, EpsInputs) {
  const std::vector<Input> runs = runs_of("eps");
  EXPECT_FALSE(runs.empty());
  for (const Input& in : runs) {
    SCOPED_TRACE(in.label);
    const FuzzCase c = eps_case(data_of(in.bytes), in.bytes.size());
    const FuzzResult r = fuzz_run(c);
    check_document(r, !is_pdf(r.document) && gs_check(picture_of(c)) == "");
  }
}

}  // namespace
