// The byte stream of the text being read: a file (or standard input, a
// pipe) read through one buffer, or a string, with one byte of push-back.
// Every reader of the text takes its bytes here: the input loop and the
// control codes alike. The list of texts, and what is kept of streams that
// cannot be read twice, are the driver's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTextEnd = -1;

// How much of a text is looked at before it is read, and read at a time.
constexpr size_t kTextHeadBytes = 1 << 16;

// What a first pass read of a text that is a regular file, so that a
// second pass can tell it reads the same bytes: a hash of each chunk of
// kTextChunkBytes of them as they were read, and whether the end of the
// file was met.
constexpr size_t kTextChunkBytes = 4096;

struct TextRecord {
  std::vector<uint64_t> chunks;  // the last may be of a part chunk (at the end)
  uint64_t bytes = 0;
  bool ended = false;
  // The chunk being read, until it is whole.
  std::array<unsigned char, kTextChunkBytes> part{};
  size_t part_len = 0;
};

// The hash of a run of bytes a record keeps.
uint64_t text_chunk_hash(const unsigned char* data, size_t len);

struct TextStream {
  int fd = -1;
  bool kept = false;  // no regular file: kept open when closed
  std::string key;    // the name it was opened by
  std::string name;   // the name messages give it
  std::array<unsigned char, kTextHeadBytes> buffer;
  size_t pos = 0;
  size_t len = 0;
  int pushed = kTextEnd;
  bool at_end = false;
  bool from_string = false;
  std::string string;   // the bytes of a string-backed stream
  std::string failure;  // empty while every read has succeeded
  int copy_fd = -1;     // every byte read is also written there, when set
  uint64_t offset = 0;  // the bytes read from fd so far
  // Every byte read is recorded there, when set (a first pass); or checked
  // against what was, before it is given (a second pass).
  TextRecord* record = nullptr;
  const TextRecord* check = nullptr;
};

// Ends a record when its text is closed: the part chunk is hashed.
void text_record_end(TextRecord& record);

// Reads more bytes into the buffer after `len`; false at the end (or after
// a failed read, which is kept as the failure).
bool text_read_more(TextStream& s);

// Writes bytes into the stream's copy (copy_fd), as reading does; a write
// that fails ends the reading of the text, with the reason.
void text_copy_bytes(TextStream& s, const unsigned char* data, size_t len);

// The next byte when the buffer is used up: kTextEnd at the end.
int text_getc_refill(TextStream& s);

// The next byte (0..255), or kTextEnd at the end of the text. A read that
// fails reads as the end, and text_failed says so from then on.
inline int text_getc(TextStream& s) {
  if (s.pushed != kTextEnd) {
    const int c = s.pushed;
    s.pushed = kTextEnd;
    return c;
  }
  if (s.pos >= s.len) return text_getc_refill(s);
  return s.from_string ? static_cast<unsigned char>(s.string[s.pos++]) : s.buffer[s.pos++];
}

// Returns a byte to the stream; pushing back kTextEnd has no effect.
inline void text_ungetc(TextStream& s, int c) {
  if (c != kTextEnd) s.pushed = c & 0xFF;
}

// How many bytes of the text have been taken, counted from some start of
// the stream's own: the difference of two counts is the bytes taken in
// between (while the text stays open).
inline int64_t text_taken(const TextStream& s) {
  const int64_t base =
      s.from_string ? 0 : static_cast<int64_t>(s.offset) - static_cast<int64_t>(s.len);
  return base + static_cast<int64_t>(s.pos) - (s.pushed != kTextEnd ? 1 : 0);
}

// The last `n` bytes taken, where the buffer still holds them (a few
// bytes, not across a refill); "" where it does not.
std::string text_bytes_just_taken(const TextStream& s, int64_t n);

// True once a read of the text has failed; the failure says why.
inline bool text_failed(const TextStream& s) {
  return !s.failure.empty();
}

// Reads from a string instead of a file (tests, and texts made in memory).
void text_open_string(TextStream& s, const std::string& bytes);
