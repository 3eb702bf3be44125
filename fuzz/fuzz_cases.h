// The fuzz cases: how the bytes of one fuzz input become a run of KIVO,
// shared by the libFuzzer targets, the regression test that replays every
// input that ever failed, and the tool that writes cases out for the
// interpreter check.
//
// Each case runs KIVO in this process (run_main, whose records are the
// run's own) inside a scratch directory made once per process, with the
// document captured (RunCapture); run_main returns the status however the
// run ends.
// The font path is that directory alone (-fp .): a case draws with its own
// fonts, never with the system's; KIVO_NO_RC is set, so no user control
// file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The files of one case and the arguments KIVO is run with (entry 0 is
// "kivo"); every file name is relative to the case's directory.
struct FuzzFile {
  std::string name;
  std::string bytes;
};
struct FuzzCase {
  std::vector<std::string> args;
  std::vector<FuzzFile> files;
  // A text read from standard input ("-" among the arguments) comes
  // through a pipe: its ASCII start first, the rest once that has been
  // read, as a producer that writes a header and then the text would give
  // it.
  bool from_pipe = false;
  std::string piped;
};

// The font target's input: byte 0 chooses switches (-tp, a face of a
// collection, -fb, -fo, -fi, -fr), byte 1 the number of extra Big5 codes
// that follow as byte pairs (low 3 bits), PDF output (bit 3: -of pdf) and
// vertical writing (bit 4: -tv);
// the rest is the font file, used as the Chinese font of the run. The text
// holds the extra codes and a fixed line of characters.
FuzzCase font_case(const uint8_t* data, size_t size);

// The text target's input: bytes 0 and 1 choose switches (see
// kTextSwitches in fuzz_cases.cc), byte 2 the text's encoding (low 2 bits:
// detected, -eb, -eu, -eh), whether it is cut in two text files (bit 2),
// -tw (bit 3), a running header (bit 4), PDF output (bit 5: -of pdf), the
// (first) text from a pipe (bit 6) and the Unicode font as the fallback of
// the Big5 font (bit 7: -ff ntu_mm; with -tt of byte 0, also -tv); the rest, from kTextStart, is
// the text. The fonts are the fixed ones of fuzz_fixed_files().
constexpr size_t kTextStart = 3;
FuzzCase text_case(const uint8_t* data, size_t size);

// The EPS target's input: byte 0 chooses the text that inserts the picture
// (mode, width, length, where in the line; low 3 bits), -tl (bit 4), -tt
// (bit 5), PDF output (bit 6: -of pdf) and -tv (bit 7 with bit 3 clear);
// the rest is the EPS file.
FuzzCase eps_case(const uint8_t* data, size_t size);

// The grammar target's input: choices of switches from the switch table
// (spelled in either case, their parameters numbers at the edges of what
// KIVO reads, or the case's own files), a control file of switches, and a
// text of valid control codes from the code table with such numbers,
// characters, words, line ends and long runs of one piece. The first byte's
// low 3 bits are the number of switches; its bit 7 chooses PDF output
// (-of pdf before them), its bit 6 the text from a pipe, bits 3 and 4 both
// set -tc, bit 5 alone of the three -tv. The fonts and picture are those of
// fuzz_fixed_files(); the only PostScript of its own a text passes (@ip)
// is a moveto, so every document it makes is KIVO's to answer for.
FuzzCase grammar_case(const uint8_t* data, size_t size);

// The fixed files every text case has beside its text: a Big5 font (format
// 2 map) as font id 3, a Unicode font (format 4 map) as font id 0, and a
// small picture pic.eps.
const std::vector<FuzzFile>& fuzz_fixed_files();

// True when the text may hand PostScript of its own to the document (the
// control character followed, anywhere later, by the letters of @ip, or
// of @if with a name other than the fixed picture pic.eps), so that the
// interpreter's verdict on the document is not KIVO's. Texts that insert
// the fixed picture are checked like any other, and so is every PDF (which
// leaves the text's PostScript out).
bool text_case_has_user_postscript(const uint8_t* data, size_t size);

// The input of the target `kind` (font, text, eps, grammar) with the bit
// set that makes its case write PDF, its other choices as they were: the
// same run with -of pdf. An input too short to hold that bit is first
// given the zero bytes its case reads past its end.
std::string pdf_input(const std::string& kind, std::string input);

// True when the document is a PDF (else PostScript, a help screen, or
// nothing).
bool is_pdf(const std::string& document);

struct FuzzResult {
  int status = 0;        // run_main's value, or the status the run ended with
  std::string document;  // standard output
};

// Runs KIVO on the case in this process.
FuzzResult fuzz_run(const FuzzCase& c);
