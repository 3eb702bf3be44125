#include "driver/textfile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

std::vector<std::string> text_file_names;

namespace {

constexpr size_t kTextBuffer = kTextHeadBytes;

// The stream: the open file (or string), the bytes read and not yet taken,
// the byte pushed back, and how reading ended.
struct TextStream {
  int fd = -1;
  bool kept = false;  // no regular file: kept open when closed
  std::string key;    // the name it was opened by
  std::string name;   // the name messages give it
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

// A text that is no regular file (standard input, a pipe, a FIFO, a
// socket) cannot be read again from its start: when it is closed, it stays
// open, and what was read ahead of it and not taken, and whether it had
// ended, are kept here and given first when it is opened again.
struct KeptStream {
  std::string name;
  int fd = -1;
  std::string bytes;
  bool ended = false;
};
std::vector<KeptStream> kept_streams;

// The copies of the texts that are no regular files, made while a first
// pass reads them, for the second pass: by name, in the order opened.
struct TextCopy {
  std::string name;
  int fd = -1;
  bool taken = false;  // opened by the second pass
};
std::vector<TextCopy> copies;
enum class CopyMode { none, make, read };
CopyMode copy_mode = CopyMode::none;
int copy_fd = -1;  // the copy the open stream is written into

// Appends bytes to the open stream's copy; a write that fails ends the
// reading of the text, with the reason.
void copy_bytes(const unsigned char* data, size_t len) {
  while (copy_fd >= 0 && len > 0) {
    const ssize_t n = ::write(copy_fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      stream.failure = "Cannot keep a copy of text file " + stream.name +
                       " for the second pass: " + std::strerror(n < 0 ? errno : ENOSPC);
      stream.at_end = true;
      copy_fd = -1;
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

// A new, unnamed temporary file (in TMPDIR, else /tmp), or -1.
int temporary_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kivo-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

KeptStream* kept_stream(const std::string& name) {
  for (KeptStream& k : kept_streams)
    if (k.name == name) return &k;
  return nullptr;
}

// Reads more bytes into the buffer after `len`; false at the end (or after
// a failed read, which is kept as the failure).
bool read_more() {
  for (;;) {
    const ssize_t n = ::read(stream.fd, stream.buffer.data() + stream.len, kTextBuffer - stream.len);
    if (n > 0) {
      if (copy_fd >= 0) copy_bytes(stream.buffer.data() + stream.len, static_cast<size_t>(n));
      stream.len += static_cast<size_t>(n);
      return !stream.at_end;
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

namespace {

// Opens the text by its name: a kept stream where there is one.
TextOpen open_stream(const std::string& name, bool is_stdin) {
  if (const KeptStream* kept = kept_stream(name)) {
    stream.fd = kept->fd;
    stream.kept = true;
    stream.key = name;
    stream.name = is_stdin ? kStandardInputTitle : name;
    std::memcpy(stream.buffer.data(), kept->bytes.data(), kept->bytes.size());
    stream.len = kept->bytes.size();
    stream.at_end = kept->ended;
    return TextOpen::ok;
  }
  if (is_stdin) {
    stream.fd = 0;
    stream.kept = true;
    stream.key = name;
    stream.name = kStandardInputTitle;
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
  stream.key = name;
  stream.kept = !S_ISREG(st.st_mode);
  return TextOpen::ok;
}

}  // namespace

TextOpen text_open(const std::string& name) {
  text_close();
  if (name.empty()) return TextOpen::missing;
  const bool is_stdin = name == kStandardInputName;
  if (copy_mode == CopyMode::read) {
    for (TextCopy& c : copies) {
      if (c.taken || c.name != name) continue;
      c.taken = true;
      stream.fd = ::dup(c.fd);
      if (stream.fd < 0 || ::lseek(stream.fd, 0, SEEK_SET) != 0) {
        stream.failure = "Cannot read the copy of text file " + name + ": " + std::strerror(errno);
        stream.at_end = true;
      }
      stream.name = is_stdin ? kStandardInputTitle : name;
      stream.key = name;
      return TextOpen::ok;
    }
  }
  const TextOpen opened = open_stream(name, is_stdin);
  if (opened == TextOpen::ok && copy_mode == CopyMode::make && stream.kept) {
    const int fd = temporary_file();
    if (fd < 0) {
      stream.failure = "Cannot keep a copy of text file " + stream.name +
                       " for the second pass: " + std::strerror(errno);
      stream.at_end = true;
      return opened;
    }
    copies.push_back(TextCopy{name, fd, false});
    copy_fd = fd;
    copy_bytes(stream.buffer.data(), stream.len);  // read ahead before
  }
  return opened;
}

void text_copies_make() {
  text_copies_drop();
  copy_mode = CopyMode::make;
}

void text_copies_read() {
  text_close();
  copy_mode = CopyMode::read;
}

void text_copies_drop() {
  text_close();
  for (const TextCopy& c : copies) ::close(c.fd);
  copies.clear();
  copy_mode = CopyMode::none;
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
  if (stream.kept && stream.fd >= 0) {
    // What was read ahead waits for the next open.
    KeptStream* kept = kept_stream(stream.key);
    if (kept == nullptr) {
      kept_streams.push_back(KeptStream{stream.key, stream.fd, {}, false});
      kept = &kept_streams.back();
    }
    kept->bytes.assign(reinterpret_cast<const char*>(stream.buffer.data()) + stream.pos,
                       stream.len - stream.pos);
    kept->ended = stream.at_end;
  } else if (stream.fd >= 0) {
    ::close(stream.fd);
  }
  stream.fd = -1;
  copy_fd = -1;
  stream.kept = false;
  stream.key.clear();
  stream.name.clear();
  stream.pos = stream.len = 0;
  stream.pushed = kTextEnd;
  stream.at_end = false;
  stream.from_string = false;
  stream.string.clear();
  stream.failure.clear();
}

void text_reset() {
  text_copies_drop();
  for (const KeptStream& k : kept_streams)
    if (k.fd > 0) ::close(k.fd);
  kept_streams.clear();
  text_file_names.clear();
}
