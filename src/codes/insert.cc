#include "codes/insert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/report.h"
#include "codes/numbers.h"
#include "typeset/layout.h"
#include "typeset/lines.h"

namespace {

// The part of a line that the box search looks at.
constexpr size_t kBoxLineMax = 255;
constexpr char kBoxComment[] = "%%BoundingBox:";
constexpr size_t kBoxCommentLen = sizeof(kBoxComment) - 1;

constexpr size_t kReadChunk = 1 << 16;

struct ModeLetter {
  int letter;
  InsertMode mode;
};

const ModeLetter kModeLetters[] = {
    {'T', kInsertTop},  {'B', kInsertBottom}, {'C', kInsertCentre},
    {'L', kInsertLeft}, {'R', kInsertRight},
};

void report_not_found(Reporter& report, const std::string& name) {
  report_message(report, "The ps file to be inserted is not found");
  report_message(report, name);
}

// Opens a picture file for reading. Only regular files are taken: a
// directory, a device or a pipe counts as a file that is not there, so
// that the search and the copy always come to an end. The size is the
// file's as it was when opened; nothing beyond it is read, so a file that
// grows while it is read (the document itself, say) is still read once.
int open_regular(const std::string& name, off_t* size) {
  if (name.find('\0') != std::string::npos) return -1;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  *size = st.st_size;
  return fd;
}

// A DOS EPS file (EPS with a TIFF or WMF preview, as Windows programs
// write it) begins with a header of 30 bytes:
//   0   C5 D0 D3 C6
//   4   u32 (low byte first)  where the PostScript section starts
//   8   u32                   its length
//   12  the previews' places and a checksum
// Only that section is PostScript: the previews are binary.
constexpr unsigned char kDosEpsMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr off_t kDosEpsHeaderSize = 30;

uint32_t u32_low_first(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Where the PostScript of an open picture file of `size` bytes lies, with
// the file positioned there; false where a DOS EPS header points outside
// the file (or the file cannot be read).
bool find_postscript(int fd, off_t size, off_t* start, off_t* length) {
  *start = 0;
  *length = size;
  unsigned char head[12];
  ssize_t got = 0;
  do got = ::pread(fd, head, sizeof head, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) return false;
  if (got >= 4 && std::memcmp(head, kDosEpsMagic, 4) == 0) {
    if (got < 12) return false;
    const off_t at = u32_low_first(head + 4), len = u32_low_first(head + 8);
    if (at < kDosEpsHeaderSize || at > size || len == 0 || len > size - at) return false;
    *start = at;
    *length = len;
  }
  return ::lseek(fd, *start, SEEK_SET) == *start;
}

void report_bad_section(Reporter& report, const std::string& name) {
  report_message(report,
                 "The ps file to be inserted is damaged: its DOS EPS header points outside the "
                 "file: " +
                     name);
}

// Reads up to len bytes, at most `left` in all; 0 at the end or on error.
size_t read_some(int fd, unsigned char* data, size_t len, off_t* left, bool* failed) {
  if (*left <= 0) return 0;
  if (static_cast<off_t>(len) > *left) len = static_cast<size_t>(*left);
  for (;;) {
    const ssize_t n = ::read(fd, data, len);
    if (n >= 0) {
      *left -= n;
      return static_cast<size_t>(n);
    }
    if (errno == EINTR) continue;
    *failed = true;
    return 0;
  }
}

// A picture file read line by line through one buffer.
struct LineReader {
  int fd;
  off_t left;
  std::vector<unsigned char> read_buffer = std::vector<unsigned char>(kReadChunk);
  size_t pos = 0;
  size_t len = 0;
  bool failed = false;

  int get() {
    if (pos == len) {
      pos = 0;
      len = read_some(fd, read_buffer.data(), kReadChunk, &left, &failed);
      if (len == 0) return -1;
    }
    return read_buffer[pos++];
  }

  // The next line, at most kBoxLineMax bytes of it with its line end; the
  // rest of a longer line is skipped. False at the end of the file.
  bool line(unsigned char* out, size_t* out_len) {
    size_t n = 0;
    int c = -1;
    while (n < kBoxLineMax) {
      c = get();
      if (c < 0) break;
      out[n++] = static_cast<unsigned char>(c);
      if (c == '\n') break;
    }
    *out_len = n;
    if (n == 0) return false;
    if (n == kBoxLineMax && c != '\n') {
      do c = get();
      while (c >= 0 && c != '\n');
    }
    return true;
  }
};

bool field_start(unsigned char c) {
  return c == '-' || c == '+' || (c >= '0' && c <= '9');
}

// The leading, optionally signed decimal integer of a field, as atol reads
// it, held within 32 bits.
int32_t field_value(const unsigned char* p, const unsigned char* end) {
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    if (v < (int64_t{1} << 32)) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A "%%BoundingBox:" line with four numbers after it. Fields are separated
// by spaces only; the line end belongs to the last field. The line is read
// as a C string: a 0 byte ends it.
bool parse_box_line(const unsigned char* line, size_t len, InsertBox* box) {
  const void* nul = std::memchr(line, 0, len);
  if (nul != nullptr) len = static_cast<size_t>(static_cast<const unsigned char*>(nul) - line);
  if (len < kBoxCommentLen || std::memcmp(line, kBoxComment, kBoxCommentLen) != 0) return false;
  int32_t values[4];
  int count = 0;
  const unsigned char* p = line + kBoxCommentLen;
  const unsigned char* end = line + len;
  while (count < 4) {
    while (p < end && *p == ' ') ++p;
    if (p == end || !field_start(*p)) break;
    const unsigned char* field_end = p;
    while (field_end < end && *field_end != ' ') ++field_end;
    values[count++] = field_value(p, field_end);
    p = field_end;
  }
  if (count < 4) return false;
  *box = InsertBox{values[0], values[1], values[2], values[3]};
  return true;
}

// The box's extent in one direction, as a float.
float extent(int32_t low, int32_t high) {
  return static_cast<float>(static_cast<int64_t>(high) - static_cast<int64_t>(low));
}

bool own_line(int16_t mode) {
  return mode == kInsertCentre || mode == kInsertLeft || mode == kInsertRight;
}

// Reads the decimal of @iw or @il and stores it, relative when a suffix
// asks for it; a negative result is refused.
void set_insert_size(Codes& c, float* field, const char* refusal) {
  float v = read_decimal(c.reader);
  if (number_sign(c.reader) != 0) v = static_cast<float>(number_sign(c.reader)) * v + *field;
  if (v < 0) {
    report_message(c.t.report, refusal);
    return;
  }
  *field = v;
}

}  // namespace

void set_insert_width(Codes& c) {
  set_insert_size(c, &c.t.style.insert_width,
                  "The width for a inserted ps file cannot be negative.");
}

void set_insert_length(Codes& c) {
  set_insert_size(c, &c.t.style.insert_length,
                  "The length for a inserted ps file cannot be negative.");
}

void set_insert_mode(Codes& c) {
  const int letter = read_letter(c.reader);
  for (const ModeLetter& m : kModeLetters) {
    if (m.letter == letter) {
      c.t.style.insert_mode = m.mode;
      return;
    }
  }
  report_message(c.t.report, "Bad insert file mode");
}

PictureFile::~PictureFile() {
  reset(-1);
}

void PictureFile::reset(int new_fd) {
  if (fd >= 0) ::close(fd);
  fd = new_fd;
}

BoxSearch find_bounding_box(Reporter& report, const std::string& name, InsertBox* box) {
  off_t size = 0;
  const PictureFile file(open_regular(name, &size));
  if (!file.is_open()) {
    report_not_found(report, name);
    report_message(report, "Bounding box for the inserted file not found.");
    return BoxSearch::not_opened;
  }
  off_t start = 0, length = 0;
  if (!find_postscript(file.fd, size, &start, &length)) {
    report_bad_section(report, name);
    return BoxSearch::damaged;
  }
  LineReader reader{file.fd, length};
  unsigned char line[kBoxLineMax];
  size_t len = 0;
  while (reader.line(line, &len))
    if (parse_box_line(line, len, box)) return BoxSearch::found;
  report_message(report, "Bounding box for the inserted file not found.");
  return BoxSearch::no_box;
}

bool insert_scale(const Style& s, const InsertBox& box, float* sx, float* sy) {
  const float w = extent(box.llx, box.urx);
  const float h = extent(box.lly, box.ury);
  if (s.insert_width == 0 && s.insert_length == 0) {
    *sx = *sy = 1;
  } else if (s.insert_length == 0) {
    *sx = *sy = s.insert_width / w;
  } else if (s.insert_width == 0) {
    *sx = *sy = s.insert_length / h;
  } else {
    *sx = s.insert_width / w;
    *sy = s.insert_length / h;
  }
  // The scale is written with two decimals: one that would read 0.00
  // makes the picture's space singular.
  return std::isfinite(*sx) && std::isfinite(*sy) && std::fabs(static_cast<double>(*sx)) >= 0.005 &&
         std::fabs(static_cast<double>(*sy)) >= 0.005;
}

bool reserve_insert_drop(Typesetter& t, float depth, std::string* stop) {
  Layout& layout = t.layout;
  if (!(depth > layout.insert_drop)) return true;
  layout.insert_drop = depth;
  if (layout.cur_y - layout.insert_drop >= layout.page_bottom) return true;
  if (first_baseline(t) - layout.insert_drop >= layout.page_bottom) {
    new_page(t);
    return true;
  }
  *stop = "Included ps file is too long.";
  return false;
}

Placing place_insert(Codes& c, const InsertBox& box, const std::string& name, std::string* stop) {
  Typesetter& t = c.t;
  const Style& s = t.style;
  Layout& layout = t.layout;
  float sx = 1;
  float sy = 1;
  if (!insert_scale(s, box, &sx, &sy)) return Placing::not_placed;
  const float width = sx * extent(box.llx, box.urx);
  const float height = sy * extent(box.lly, box.ury);
  if (s.relaxed != 1 && layout.cur_x + width > layout.line_right) {
    if (layout.line_left + width > layout.line_right) {
      *stop = "Inserted ps file is too wide.";
      return Placing::stop;
    }
    line_feed(t);
  }
  const float depth = height - static_cast<float>(s.font_size_y);
  float x = layout.cur_x;
  float y = layout.cur_y + static_cast<float>(s.font_size_y);
  int32_t y_ref = box.ury;
  switch (s.insert_mode) {
    case kInsertBottom:
      y = layout.cur_y;
      y_ref = box.lly;
      break;
    case kInsertCentre:
    case kInsertLeft:
    case kInsertRight:
      if (layout.line_fresh == 0) line_feed(t);
      if (!reserve_insert_drop(t, depth, stop)) return Placing::stop;
      // Placed across after the room has been made, so that a picture moved
      // to the next column or page sits in that column's bounds.
      if (s.insert_mode == kInsertCentre)
        layout.cur_x = (layout.line_left + layout.line_right - width) / 2;
      else if (s.insert_mode == kInsertLeft)
        layout.cur_x = layout.line_left;
      else
        layout.cur_x = layout.line_right - width;
      x = layout.cur_x;
      y = layout.cur_y + static_cast<float>(s.font_size_y);
      break;
    default:
      if (!reserve_insert_drop(t, depth, stop)) return Placing::stop;
      x = layout.cur_x;
      y = layout.cur_y + static_cast<float>(s.font_size_y);
      break;
  }
  const float tx = x / sx - static_cast<float>(box.llx);
  const float ty = y / sy - static_cast<float>(y_ref);
  if (!std::isfinite(tx) || !std::isfinite(ty)) {
    report_message(t.report,
                   "The inserted ps file cannot be scaled to the size asked for: " + name);
    return Placing::not_placed;
  }
  t.page.eps_begin(EpsPlacement{sx, sy, tx, ty, name});
  if (!own_line(s.insert_mode)) layout.cur_x = layout.cur_x + width + s.dist_x;
  return Placing::placed;
}

void open_insert_file(Reporter& report, const std::string& name, PictureFile* file) {
  off_t size = 0;
  file->reset(open_regular(name, &size));
  if (!file->is_open()) {
    report_not_found(report, name);
    return;
  }
  // Found again as the search found it, unless the file changed between.
  if (!find_postscript(file->fd, size, &file->start, &file->length)) {
    report_bad_section(report, name);
    file->reset(-1);
  }
}

void copy_insert_file(Codes& c, const PictureFile& file) {
  PageWriter& page = c.t.page;
  const int fd = file.fd;
  off_t left = file.length;
  bool failed = false;
  unsigned char last = '\n';
  std::vector<unsigned char> buffer(kReadChunk);
  for (;;) {
    const size_t n = read_some(fd, buffer.data(), kReadChunk, &left, &failed);
    if (n == 0) break;
    page.eps_bytes(reinterpret_cast<const char*>(buffer.data()), n);
    last = buffer[n - 1];
  }
  if (failed) report_message(c.t.report, "Read error in the inserted ps file");
  page.eps_end(last == '\n');
}

bool insert_file(Codes& c, std::string* stop) {
  Typesetter& t = c.t;
  std::string name;
  bool too_long = false;
  // The name's bytes as they are; the same control character ends the
  // code sequence.
  read_code_text(c, [&](const CodeTextPiece& piece) {
    if (name.size() + piece.len <= kInsertNameMax)
      name.append(piece.bytes.data(), piece.len);
    else
      too_long = true;
  });
  if (too_long) {
    report_message(t.report, "The name of the ps file to be inserted is longer than 255 bytes");
    return true;
  }
  InsertBox box;
  switch (find_bounding_box(t.report, name, &box)) {
    case BoxSearch::not_opened:
      // The copy's own attempt fails as the search did, and says so again.
      report_not_found(t.report, name);
      return true;
    case BoxSearch::no_box:
    case BoxSearch::damaged:
      return true;
    case BoxSearch::found:
      break;
  }
  float sx = 1;
  float sy = 1;
  if (!insert_scale(t.style, box, &sx, &sy)) {
    const Style& s = t.style;
    if ((s.insert_width != 0 && box.urx == box.llx) || (s.insert_length != 0 && box.ury == box.lly))
      report_message(t.report,
                     "The bounding box of the inserted ps file has no width or height: " + name);
    else
      report_message(t.report,
                     "The inserted ps file cannot be scaled to the size asked for: " + name);
    return true;
  }
  // The file is opened for the copy before anything of it is written, so
  // that a picture that cannot be copied leaves no trace in the document.
  PictureFile file;
  open_insert_file(t.report, name, &file);
  if (!file.is_open()) return true;
  switch (place_insert(c, box, name, stop)) {
    case Placing::stop:
      return false;
    case Placing::not_placed:
      return true;
    case Placing::placed:
      break;
  }
  copy_insert_file(c, file);
  if (own_line(t.style.insert_mode)) {
    t.layout.line_fresh = 0;
    line_feed(t);
  }
  return true;
}
