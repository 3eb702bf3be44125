#include "driver/textfile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

std::vector<std::string> text_file_names;

namespace {

constexpr size_t kTextBuffer = kTextHeadBytes;

// The stream: the open file (or string), the bytes read and not yet taken,
// the byte pushed back, and how reading ended.
struct TextStream {
  int fd = -1;
  bool is_stdin = false;
  std::string name;
  std::array<unsigned char, kTextBuffer> buffer;
  size_t pos = 0;
  size_t len = 0;
  int pushed = kTextEnd;
  bool at_end = false;
  bool from_string = false;
  std::string string;   // the bytes of a string-backed stream
  std::string failure;  // empty while every read has succeeded
};
TextStream stream;

// What was read ahead of standard input and not taken when it was closed,
// and whether it had ended: given first when it is opened again.
struct StdinKept {
  std::string bytes;
  bool ended = false;
};
StdinKept stdin_kept;

// Reads more bytes into the buffer after `len`; false at the end (or after
// a failed read, which is kept as the failure).
bool read_more() {
  for (;;) {
    const ssize_t n = ::read(stream.fd, stream.buffer.data() + stream.len, kTextBuffer - stream.len);
    if (n > 0) {
      stream.len += static_cast<size_t>(n);
      return true;
    }
    if (n == 0) {
      stream.at_end = true;
      return false;
    }
    if (errno == EINTR) continue;
    stream.failure = "Read error in text file " + stream.name + ": " + std::strerror(errno);
    stream.at_end = true;
    return false;
  }
}

bool text_fill() {
  if (stream.at_end) return false;
  if (stream.from_string) {
    stream.at_end = true;
    return false;
  }
  stream.pos = 0;
  stream.len = 0;
  return read_more();
}

}  // namespace

TextOpen text_open(const std::string& name) {
  text_close();
  if (name.empty()) return TextOpen::missing;
  if (name == kStandardInputName) {
    stream.fd = 0;
    stream.is_stdin = true;
    stream.name = kStandardInputTitle;
    const std::string& kept = stdin_kept.bytes;
    std::memcpy(stream.buffer.data(), kept.data(), kept.size());
    stream.len = kept.size();
    stream.at_end = stdin_kept.ended;
    return TextOpen::ok;
  }
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TextOpen::missing;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return TextOpen::missing;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return TextOpen::directory;
  }
  stream.fd = fd;
  stream.name = name;
  return TextOpen::ok;
}

bool standard_input_has_text() {
  struct stat st;
  if (::fstat(0, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISREG(st.st_mode);
}

std::string_view text_head(bool* whole) {
  if (stream.from_string) {
    *whole = true;
    return stream.string;
  }
  if (stream.pos > 0) {
    std::memmove(stream.buffer.data(), stream.buffer.data() + stream.pos, stream.len - stream.pos);
    stream.len -= stream.pos;
    stream.pos = 0;
  }
  // A file is read ahead as far as the head goes; a pipe (or any other
  // stream that may be slow) only as far as it has bytes now, once it has
  // given some, so that a document made as the text arrives still begins
  // at once.
  struct stat st;
  const bool regular = stream.fd >= 0 && ::fstat(stream.fd, &st) == 0 && S_ISREG(st.st_mode);
  while (stream.fd >= 0 && stream.len < kTextBuffer && !stream.at_end) {
    if (!regular && stream.len > 0) {
      pollfd ready{stream.fd, POLLIN, 0};
      if (::poll(&ready, 1, 0) <= 0) break;
    }
    if (!read_more()) break;
  }
  *whole = stream.at_end;
  return std::string_view(reinterpret_cast<const char*>(stream.buffer.data()), stream.len);
}

void text_open_string(const std::string& bytes) {
  text_close();
  stream.string = bytes;
  stream.from_string = true;
  stream.len = stream.string.size();
  stream.pos = 0;
}

int text_getc() {
  if (stream.pushed != kTextEnd) {
    int c = stream.pushed;
    stream.pushed = kTextEnd;
    return c;
  }
  if (stream.pos >= stream.len && !text_fill()) return kTextEnd;
  const unsigned char* data = stream.from_string
                                  ? reinterpret_cast<const unsigned char*>(stream.string.data())
                                  : stream.buffer.data();
  return data[stream.pos++];
}

bool text_failed() { return !stream.failure.empty(); }

const std::string& text_failure() { return stream.failure; }

void text_ungetc(int c) {
  if (c != kTextEnd) stream.pushed = c & 0xFF;
}

void text_close() {
  if (stream.is_stdin) {
    // Standard input is never closed: what was read ahead waits for the
    // next open.
    stdin_kept.bytes.assign(reinterpret_cast<const char*>(stream.buffer.data()) + stream.pos,
                            stream.len - stream.pos);
    stdin_kept.ended = stream.at_end;
  } else if (stream.fd >= 0) {
    ::close(stream.fd);
  }
  stream.fd = -1;
  stream.is_stdin = false;
  stream.name.clear();
  stream.pos = stream.len = 0;
  stream.pushed = kTextEnd;
  stream.at_end = false;
  stream.from_string = false;
  stream.string.clear();
  stream.failure.clear();
}

void text_reset() {
  text_close();
  stdin_kept = StdinKept{};
  text_file_names.clear();
}
