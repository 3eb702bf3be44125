// The text files: each a byte stream read once (base/text_stream.h), and
// what is kept of texts that cannot be read from their start again
// (standard input, pipes) between their openings and for a second pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_stream.h"

// The name that stands for standard input, and how it is called in
// messages and the title comment.
constexpr const char* kStandardInputName = "-";
constexpr const char* kStandardInputTitle = "(standard input)";

// The name a text goes by in titles, headers and reports: its file name,
// or kStandardInputTitle for standard input.
inline std::string text_title(const std::string& name) {
  return name == kStandardInputName ? std::string(kStandardInputTitle) : name;
}

// A directory is no text, nor is a character or block device (/dev/zero
// would never end); a FIFO is, as standard input is.
enum class TextOpen { ok, missing, directory, device };

// A text that is no regular file (standard input, a pipe, a FIFO, a
// socket) cannot be read again from its start: when it is closed, it stays
// open, and what was read ahead of it and not taken, and whether it had
// ended, are kept and given first when it is opened again.
struct KeptStream {
  std::string name;
  int fd = -1;
  std::string bytes;
  bool ended = false;
};

// A copy of a text that is no regular file, made while a first pass reads
// it, for the second pass: by name, in the order opened. A regular file is
// not copied: its descriptor is kept (whatever is renamed onto its name in
// between, the second pass reads the same file), with its size and time
// and the record of what was read, against which the second pass checks
// every byte before it is set.
struct TextCopy {
  std::string name;
  int fd = -1;
  bool filling = false;  // opened by the first pass
  bool taken = false;    // opened by the second pass
  std::unique_ptr<TextRecord> record;  // of a regular file
  int64_t size = 0;
  int64_t mtime_sec = 0, mtime_nsec = 0;
};

enum class CopyMode { none, make, read };

// The texts of a run: the stream of the one open, and what is kept.
struct Texts {
  TextStream stream;
  std::vector<KeptStream> kept;
  std::vector<TextCopy> copies;
  CopyMode copy_mode = CopyMode::none;

  Texts() = default;
  ~Texts();
  Texts(const Texts&) = delete;
  Texts& operator=(const Texts&) = delete;
};

// Opens a text file for reading, or standard input for "-". A text that is
// no regular file can be opened again after text_close: it goes on where
// it was, with what was read ahead and not taken read first.
TextOpen text_open(Texts& texts, const std::string& name);

// Whether standard input is a pipe, FIFO, socket or regular file: a run
// whose arguments name no text reads it then.
bool standard_input_has_text();

// The first bytes of the open text, read ahead without being taken: up to
// kTextHeadBytes of a file (fewer only when it is shorter); of a pipe or
// another stream, what it has given by the time it has given some, up to
// the same bound. `whole` is set when the text ends within them.
std::string_view text_head(Texts& texts, bool* whole);

// Where the choice of encoding of a text whose head is ASCII alone is
// made. Of a regular file, at once, without moving the reading: the bytes
// from its first byte above 0x7F, up to kTextHeadBytes of them ("" for a
// file of ASCII alone; `whole` when the file ends within them).
std::string text_window_after_ascii(Texts& texts, bool* whole);

// Of a stream, when its reading meets that byte: the bytes from where the
// open text is read (the byte given back last included), read ahead
// without being taken, as far as kTextHeadBytes or the end of the text,
// however long they take to arrive. `whole` is set when the text ends
// within them.
std::string_view text_look_ahead(Texts& texts, bool* whole);

// Whether the bytes of the open text read ahead and not yet taken hold
// one above 0x7F before their first line end or `stop` (the control
// character that ends a code): what a code about to be read holds.
bool text_code_ahead_has_high_byte(const TextStream& stream, unsigned char stop);

// The number of lines of the open text, when it is a regular file (a last
// line without a line end counted); 0 when it cannot be known before it is
// read (a stream).
uint64_t text_line_count(const Texts& texts);

void text_close(Texts& texts);

// Two passes over the same texts (documents whose pages stand alone):
// while the first pass reads, every text that is no regular file is also
// copied into a temporary file (text_copies_make); the second pass then
// opens those copies, from their start, by the same names
// (text_copies_read), and regular files again. text_copies_drop ends it.
// The temporary files are made by text_copies_make, one for each of the
// texts named that is no regular file, before anything is written: the
// reason, when one cannot be made ("" when all are).
std::string text_copies_make(Texts& texts, const std::vector<std::string>& names);
void text_copies_read(Texts& texts);
// Before the second pass: the first regular file whose size or time is no
// longer what it was when the first pass read it, as the message that
// ends the run ("" when none has changed).
std::string text_copies_changed(const Texts& texts);
void text_copies_drop(Texts& texts);
