// Encapsulated PostScript pictures included in the document at the pen
// (@if), with the size (@iw, @il) and the placement mode (@im) asked for.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/options.h"
#include "codes/codes.h"

// The longest file name @if takes.
constexpr size_t kInsertNameMax = 255;

// The placement modes of settings.insert_mode.
enum InsertMode : int16_t {
  kInsertTop = 0,     // T: top-left corner at the top of the line's cells
  kInsertBottom = 1,  // B: bottom-left corner on the baseline
  kInsertCentre = 2,  // C: a line of its own, centred
  kInsertLeft = 3,    // L: a line of its own, at line_left
  kInsertRight = 4,   // R: a line of its own, ending at line_right
};

// The four numbers of a "%%BoundingBox:" line.
struct InsertBox {
  int32_t llx = 0;
  int32_t lly = 0;
  int32_t urx = 0;
  int32_t ury = 0;
};

enum class BoxSearch { found, no_box, not_opened, damaged };

// @if<name>: reads the name up to the control character (which is pushed
// back for the code loop), finds the picture's box and includes it. False
// when the picture fits neither across nor down a fresh page, with the
// message the run ends with in *stop.
bool insert_file(Codes& c, std::string* stop);

// @im<letter>: T, B, C, L or R in either case; any other byte is reported.
void set_insert_mode(Codes& c);

// @iw<decimal> and @il<decimal>: the size asked for (0 for none); a
// negative result is reported and the value kept.
void set_insert_width(Codes& c);
void set_insert_length(Codes& c);

// Opens the file, as only regular files are, and finds the first
// "%%BoundingBox:" line with four numbers in its PostScript (of a DOS EPS
// file, its PostScript section). Writes the messages for a file that
// cannot be opened, for a DOS EPS header that points outside the file
// (damaged) and for a file without a usable box.
BoxSearch find_bounding_box(Reporter& report, const std::string& name, InsertBox* box);

// The scale factors for the size asked for; false when the box and the
// size give no finite scale, or one that reads 0.00 with two decimals (a
// box of no width or height, a size too small to write).
bool insert_scale(const Style& style, const InsertBox& box, float* sx, float* sy);

// Works out where the picture goes, moves to a new line, column or page
// when the mode or the space calls for it, places the picture on the page
// (eps_begin) and moves the pen past a picture that flows in the line. stop, with the message in
// *stop, when the picture fits neither across nor down a fresh page;
// not_placed, with its message written, when the place cannot be written
// (a pen so far off that the translation is no finite number).
enum class Placing { placed, not_placed, stop };
Placing place_insert(Codes& c, const InsertBox& box, const std::string& name, std::string* stop);

// Makes room below the current line for a picture that reaches depth
// points under the baseline, going to the next column or page if needed;
// false, with the message in *stop, when not even a fresh page has room.
bool reserve_insert_drop(Typesetter& t, float depth, std::string* stop);

// An open file, closed when the record goes; its PostScript runs from
// `start` for `length` bytes (the whole file, or a DOS EPS file's
// PostScript section).
struct PictureFile {
  int fd = -1;
  off_t start = 0;
  off_t length = 0;
  PictureFile() = default;
  explicit PictureFile(int fd) : fd(fd) {}
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile();
  // Takes another descriptor, closing the one held.
  void reset(int new_fd);
  bool is_open() const { return fd >= 0; }
};

// Opens the picture file for its copy; not open after the not-found
// message. Only regular files are taken.
void open_insert_file(Reporter& report, const std::string& name, PictureFile* file);

// Hands the bytes of an open picture file to the page as they are, and
// ends the picture.
void copy_insert_file(Codes& c, const PictureFile& file);
