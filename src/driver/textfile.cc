/*
 * Opens, looks ahead in and closes the texts of a run through the one stream in Texts, and lets a
 * second pass read what the first one read. In make mode an opened regular file is held by a
 * second descriptor with a record of its reading, while the bytes of other streams go to an
 * unnamed temporary file; read mode then hands these copies out. Streams that cannot be reopened
 * stay open across a close, with their unread bytes. A copy that cannot be made or read still
 * opens as ok, with the message in the stream's failure and its end already set.
 */
#include "driver/textfile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A new, unnamed temporary file (in TMPDIR, else /tmp), or -1.
int temporary_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kivo-XXXXXX";
  // mkstemp writes the final name over the X's in place, so path afterwards names the real file.
  const int fd = ::mkstemp(path.data());
  // The file lives on without a name until its last descriptor closes, so nothing is left behind
  // even if the run is killed.
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

KeptStream* kept_stream(Texts& texts, const std::string& name) {
  for (KeptStream& k : texts.kept)
    if (k.name == name) return &k;
  return nullptr;
}

// The bytes not yet taken moved to the buffer's start, for more to be read
// after them.
void move_to_start(TextStream& stream) {
  if (stream.pos == 0) return;
  // The two ranges may overlap, hence memmove. With pos 100 and len 300, the 200 unread bytes go
  // to the start and len becomes 200.
  std::memmove(stream.buffer.data(), stream.buffer.data() + stream.pos, stream.len - stream.pos);
  stream.len -= stream.pos;
  stream.pos = 0;
}

}  // namespace

namespace {

// Opens the text by its name: a kept stream where there is one.
TextOpen open_stream(Texts& texts, const std::string& name, bool is_stdin) {
  TextStream& stream = texts.stream;
  if (const KeptStream* kept = kept_stream(texts, name)) {
    stream.fd = kept->fd;
    stream.kept = true;
    stream.key = name;
    stream.name = is_stdin ? kStandardInputTitle : name;
    // These bytes were saved from this buffer when the text was last closed. They go to its start,
    // where pos stands after the close that begins text_open.
    std::memcpy(stream.buffer.data(), kept->bytes.data(), kept->bytes.size());
    stream.len = kept->bytes.size();
    stream.at_end = kept->ended;
    return TextOpen::ok;
  }
  if (is_stdin) {
    stream.fd = 0;
    // Marked as kept so that text_close saves the unread input and leaves descriptor 0 open for
    // the next open of this name.
    stream.kept = true;
    stream.key = name;
    stream.name = kStandardInputTitle;
    return TextOpen::ok;
  }
  // A device is refused before it is opened (the opening of some waits).
  struct stat st;
  if (::stat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
    return TextOpen::device;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // Every failure to open, a lack of permission included, is reported as missing.
  if (fd < 0) return TextOpen::missing;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return TextOpen::missing;
  }
  // Tested again on the descriptor, since the name may have come to stand for something else after
  // the stat above.
  if (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? TextOpen::directory : TextOpen::device;
  }
  stream.fd = fd;
  stream.name = name;
  stream.key = name;
  // A pipe cannot be read again from its start, so its descriptor must outlast the close.
  stream.kept = !S_ISREG(st.st_mode);
  return TextOpen::ok;
}

// The first pass's hold on the regular file it opened: its descriptor,
// size and time, and the record of what it reads.
void keep_regular_file(Texts& texts) {
  TextStream& stream = texts.stream;
  struct stat st;
  TextCopy c;
  c.name = stream.key;
  c.filling = true;
  // The duplicate stays open when text_close closes the stream's own descriptor, but both share
  // one file position.
  c.fd = ::fcntl(stream.fd, F_DUPFD_CLOEXEC, 0);
  if (c.fd < 0 || ::fstat(c.fd, &st) != 0) {
    stream.failure = "Cannot keep text file " + stream.name +
                     " open for the second pass: " + std::strerror(errno);
    stream.at_end = true;
    if (c.fd >= 0) ::close(c.fd);
    return;
  }
  c.size = st.st_size;
  c.mtime_sec = st.st_mtim.tv_sec;
  c.mtime_nsec = st.st_mtim.tv_nsec;
  // The record lives on the heap, so the stream's pointer to it stays valid when c is moved into
  // the list.
  c.record = std::make_unique<TextRecord>();
  stream.record = c.record.get();
  texts.copies.push_back(std::move(c));
}

}  // namespace

TextOpen text_open(Texts& texts, const std::string& name) {
  // The stream is shared, so the text before is closed first; the opening below fills in only some
  // fields and relies on the rest being reset.
  text_close(texts);
  TextStream& stream = texts.stream;
  if (name.empty()) return TextOpen::missing;
  const bool is_stdin = name == kStandardInputName;
  if (texts.copy_mode == CopyMode::read) {
    for (TextCopy& c : texts.copies) {
      // A name given twice has two copies, and each open takes the next one not yet taken. When
      // none is left, the text is opened by its name.
      if (c.taken || c.name != name) continue;
      c.taken = true;
      // The stream gets its own duplicate to close; the copy's descriptor belongs to the list
      // until text_copies_drop.
      stream.fd = ::dup(c.fd);
      // The duplicate shares its position with the descriptor used in the first pass, so it must
      // go back to the start.
      if (stream.fd < 0 || ::lseek(stream.fd, 0, SEEK_SET) != 0) {
        stream.failure = "Cannot read the copy of text file " + name + ": " + std::strerror(errno);
        stream.at_end = true;
      }
      stream.name = is_stdin ? kStandardInputTitle : name;
      stream.key = name;
      // Null for a temporary copy, as only keep_regular_file makes a record.
      stream.check = c.record.get();
      return TextOpen::ok;
    }
  }
  const TextOpen opened = open_stream(texts, name, is_stdin);
  if (opened == TextOpen::ok && texts.copy_mode == CopyMode::make && !stream.kept &&
      !stream.from_string)
    keep_regular_file(texts);
  if (opened == TextOpen::ok && texts.copy_mode == CopyMode::make && stream.kept) {
    int fd = -1;
    for (TextCopy& c : texts.copies) {
      // Filling marks a copy as already in use, so a name listed twice fills its copies in the
      // order of its openings.
      if (c.filling || c.name != name) continue;
      c.filling = true;
      fd = c.fd;
      break;
    }
    if (fd < 0) {
      // No copy was prepared when the stream was not yet kept at the time of text_copies_make, so
      // one is made now.
      fd = temporary_file();
      if (fd >= 0) texts.copies.push_back(TextCopy{name, fd, true, false, nullptr});
    }
    if (fd < 0) {
      stream.failure = "Cannot keep a copy of text file " + stream.name +
                       " for the second pass: " + std::strerror(errno);
      stream.at_end = true;
      return opened;
    }
    stream.copy_fd = fd;
    // Without these bytes the copy would lack its beginning.
    text_copy_bytes(stream, stream.buffer.data(), stream.len);  // read ahead before
  }
  return opened;
}

std::string text_copies_make(Texts& texts, const std::vector<std::string>& names) {
  text_copies_drop(texts);
  texts.copy_mode = CopyMode::make;
  // The texts that are no regular file (standard input among them) are
  // kept streams since they were first opened.
  for (const std::string& name : names) {
    // Regular files are passed over here and get their copy when text_open opens them.
    if (kept_stream(texts, name) == nullptr) continue;
    const int fd = temporary_file();
    if (fd < 0)
      return "Cannot keep a copy of text file " + text_title(name) +
             " for the second pass: " + std::strerror(errno);
    texts.copies.push_back(TextCopy{name, fd, false, false, nullptr});
  }
  return "";
}

std::string text_copies_changed(const Texts& texts) {
  for (const TextCopy& c : texts.copies) {
    // Temporary copies have no record and belong to the run, so they are not compared.
    if (c.record == nullptr) continue;
    struct stat st;
    // The descriptor is asked, not the name: a file put in its place under the same name is no
    // change, since the second pass reads the one held open.
    if (::fstat(c.fd, &st) != 0 || st.st_size != c.size || st.st_mtim.tv_sec != c.mtime_sec ||
        st.st_mtim.tv_nsec != c.mtime_nsec)
      return "Text file " + c.name +
             " changed between its two readings; run again when it no longer changes";
  }
  return "";
}

void text_copies_read(Texts& texts) {
  text_close(texts);
  texts.copy_mode = CopyMode::read;
}

void text_copies_drop(Texts& texts) {
  // Must come before the list is cleared: the stream may still point to a record that a copy owns,
  // and the close uses it.
  text_close(texts);
  for (const TextCopy& c : texts.copies) ::close(c.fd);
  texts.copies.clear();
  texts.copy_mode = CopyMode::none;
}

bool standard_input_has_text() {
  struct stat st;
  if (::fstat(0, &st) != 0) return false;
  // A terminal or a null device is a character device and gives false. An empty file or pipe still
  // gives true.
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISREG(st.st_mode);
}

std::string_view text_head(Texts& texts, bool* whole) {
  TextStream& stream = texts.stream;
  if (stream.from_string) {
    *whole = true;
    return stream.string;
  }
  move_to_start(stream);
  // A file is read ahead as far as the head goes; a pipe (or any other
  // stream that may be slow) only as far as it has bytes now, once it has
  // given some, so that a document made as the text arrives still begins
  // at once.
  struct stat st;
  const bool regular = stream.fd >= 0 && ::fstat(stream.fd, &st) == 0 && S_ISREG(st.st_mode);
  while (stream.fd >= 0 && stream.len < stream.buffer.size() && !stream.at_end) {
    // The first read may wait, so that there is something to judge by. After it, a poll with no
    // timeout stops the loop as soon as nothing is ready.
    if (!regular && stream.len > 0) {
      pollfd ready{stream.fd, POLLIN, 0};
      if (::poll(&ready, 1, 0) <= 0) break;
    }
    if (!text_read_more(stream)) break;
  }
  *whole = stream.at_end;
  // The view points into the stream's buffer and holds only until the buffer is next moved or
  // refilled.
  return std::string_view(reinterpret_cast<const char*>(stream.buffer.data()), stream.len);
}

std::string text_window_after_ascii(Texts& texts, bool* whole) {
  TextStream& stream = texts.stream;
  *whole = true;
  if (stream.fd < 0 || stream.from_string) return "";
  // The search starts where reading ahead has stopped, so bytes already in the buffer are not
  // examined. A stream that cannot seek gives up here.
  const off_t here = ::lseek(stream.fd, 0, SEEK_CUR);
  if (here < 0) return "";
  std::string chunk(kTextHeadBytes, '\0');
  off_t at = here;
  for (;;) {
    // pread leaves the file position alone, so ordinary reading goes on as if nothing had been
    // looked at.
    const ssize_t n = ::pread(stream.fd, chunk.data(), chunk.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";  // ASCII to its end (a failed read is the reading's to report)
    const auto* begin = reinterpret_cast<const unsigned char*>(chunk.data());
    const auto* end = begin + n;
    const auto* high = std::find_if(begin, end, [](unsigned char c) { return c >= 0x80; });
    if (high == end) {
      at += n;
      continue;
    }
    // With at 4096 and the first high byte at index 10 of the chunk, the window begins at 4106.
    at += high - begin;
    break;
  }
  std::string window(kTextHeadBytes, '\0');
  size_t got = 0;
  // One pread may return less than asked. A file that ends exactly at the window's edge fills it
  // and is therefore not reported as whole.
  while (got < window.size()) {
    const ssize_t n =
        ::pread(stream.fd, window.data() + got, window.size() - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  *whole = got < window.size();
  window.resize(got);
  return window;
}

std::string_view text_look_ahead(Texts& texts, bool* whole) {
  TextStream& stream = texts.stream;
  if (stream.from_string) {
    *whole = true;
    return std::string_view(stream.string).substr(stream.pos);
  }
  // The byte given back is the one read last, from the buffer: it is read
  // again from there.
  if (stream.pushed != kTextEnd && stream.pos > 0) {
    stream.buffer[--stream.pos] = static_cast<unsigned char>(stream.pushed);
    stream.pushed = kTextEnd;
  }
  move_to_start(stream);
  // Unlike text_head this does not poll: on a slow stream it waits until the buffer is full or the
  // text ends.
  while (stream.fd >= 0 && stream.len < stream.buffer.size() && !stream.at_end)
    if (!text_read_more(stream)) break;
  *whole = stream.at_end;
  return std::string_view(reinterpret_cast<const char*>(stream.buffer.data()), stream.len);
}

uint64_t text_line_count(const Texts& texts) {
  const TextStream& stream = texts.stream;
  if (stream.from_string) {
    const std::string& t = stream.string;
    const uint64_t ends = static_cast<uint64_t>(std::count(t.begin(), t.end(), '\n'));
    // A last line without a newline counts too: "a\nb" gives 1 + 1 = 2, and "a\nb\n" gives 2 + 0.
    return ends + (!t.empty() && t.back() != '\n' ? 1 : 0);
  }
  // A kept stream cannot be counted without using up its bytes. Its temporary copy in the second
  // pass is not marked kept and is counted.
  if (stream.kept || stream.fd < 0) return 0;
  std::string chunk(kTextHeadBytes, '\0');
  uint64_t ends = 0;
  // Starting from a newline makes an empty file count 0 lines.
  char last = '\n';
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(stream.fd, chunk.data(), chunk.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ends += static_cast<uint64_t>(std::count(chunk.data(), chunk.data() + n, '\n'));
    last = chunk[static_cast<size_t>(n) - 1];
    at += n;
  }
  return ends + (last != '\n' ? 1 : 0);
}

bool text_code_ahead_has_high_byte(const TextStream& stream, unsigned char stop) {
  if (stream.pushed >= 0x80) return true;
  // Looks only at what is already held and reads nothing more, so a line running past the buffer
  // gives false. The stop byte is tested first and never counts as high itself.
  for (size_t i = stream.pos; i < stream.len; ++i) {
    const unsigned char c =
        stream.from_string ? static_cast<unsigned char>(stream.string[i]) : stream.buffer[i];
    if (c == '\n' || c == stop) return false;
    if (c >= 0x80) return true;
  }
  return false;
}

void text_close(Texts& texts) {
  TextStream& stream = texts.stream;
  if (stream.kept && stream.fd >= 0) {
    // What was read ahead waits for the next open.
    KeptStream* kept = kept_stream(texts, stream.key);
    if (kept == nullptr) {
      texts.kept.push_back(KeptStream{stream.key, stream.fd, {}, false});
      kept = &texts.kept.back();
    }
    kept->bytes.assign(reinterpret_cast<const char*>(stream.buffer.data()) + stream.pos,
                       stream.len - stream.pos);
    // Remembered so that a later open of a finished stream does not wait for more input.
    kept->ended = stream.at_end;
  } else if (stream.fd >= 0) {
    ::close(stream.fd);
  }
  // The record is closed off while the stream still points to it; the copy goes on owning it.
  if (stream.record != nullptr) text_record_end(*stream.record);
  stream.record = nullptr;
  stream.check = nullptr;
  stream.offset = 0;
  stream.fd = -1;
  // Only forgotten, not closed: the descriptor belongs to the list of copies.
  stream.copy_fd = -1;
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

Texts::~Texts() {
  // Goes before the loop, because closing the current text may add its stream to the kept ones.
  text_copies_drop(*this);
  // Descriptor 0 is left open, as it was not opened here.
  for (const KeptStream& k : kept)
    if (k.fd > 0) ::close(k.fd);
}
