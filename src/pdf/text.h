// The text of a page's content: glyphs shown in text objects, each line
// one string where the glyphs follow at the places asked for (a move
// along the line inside the string's array, a small shift of the
// baseline as the text rise), a new line from the start of the one
// before (T* where it is the leading below it), and the state a viewer
// keeps (font and size, matrix, character spacing, render mode, rise,
// leading) written only when it changes. The positions are worked out as
// a viewer works them out from the numbers written, so that every glyph
// lands within a hundredth of a point of where it is asked to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The linear part of a text matrix, [a b c d] (x' = a x + c y,
// y' = b x + d y), as written.
struct TextLinear {
  double a = 1, b = 0, c = 0, d = 1;
  bool operator==(const TextLinear&) const = default;
};

// A glyph to show. With `placed`, its origin is (x, y) in user space, and
// `pitch` the distance to the next one's: above 0 as given, 0 as the next
// glyph's place shows it, below 0 the glyph's own advance. Without, it
// follows the glyph before it at its advance (a run of English text).
struct GlyphShow {
  int32_t resource = 0;  // the font's /F<n> (Type 3 parts have their own)
  double size = 1;       // the text size
  TextLinear linear;     // the matrix's linear part, over the size
  int render = 0;        // 0 fill, 1 stroke
  bool placed = true;
  double x = 0, y = 0, pitch = 0;
  double width = 0;  // thousandths of the size
  uint16_t code = 0;
  bool two_bytes = true;
  // Shown only where it goes on the string being gathered, at its place
  // (a blank of the fixed grid, which draws nothing but keeps the line's
  // characters one string): else left out.
  bool optional = false;
};

struct TextState {
  // The last size and matrix asked for, and what they are as written
  // (worked out again only when they change).
  double asked_size = -1, written_size = 0;
  TextLinear asked_linear{0, 0, 0, 0}, written_linear;
  // The spacing a pitch asks of a glyph's advance on the matrix, as last
  // worked out.
  double asked_pitch = -1, asked_advance = -1, asked_a = 0, pitch_spacing = 0;
  bool in_text = false;  // between BT and ET
  // The graphics state's text parameters as written (kept through BT and
  // ET, reset by Q): font and size, character spacing (Tc), render mode,
  // rise (Ts) and leading (TL).
  int32_t resource = -1;
  double size = 0;
  double spacing = 0;
  int render = 0;
  double rise = 0;
  double leading = 0;
  // The text line matrix: its linear part and origin (user space), known
  // once written in this text object; the advance along its x axis since
  // (in text space, the open string's glyphs not counted).
  bool has_matrix = false;
  TextLinear linear;
  double ox = 0, oy = 0;
  double advance = 0;
  // The strings being gathered for one TJ: its elements so far (strings
  // and the moves between them), the string being built, its glyphs and
  // their advance without spacing, the moves' advance, and the spacing
  // they are to be shown with (decided by a string's second glyph, or by
  // the first's pitch).
  std::string array;
  bool moves = false;
  std::string codes;
  int glyphs = 0;
  double string_advance = 0;
  double moved = 0;
  double string_spacing = 0;
  bool spacing_known = false;
  double first_width = 0;
};

// Shows the glyph: appends to `out` what it needs. False for an optional
// glyph left out.
bool text_show(TextState& t, std::string& out, const GlyphShow& g);

// Writes the string being gathered, if any.
void text_flush(TextState& t, std::string& out);

// Ends the text object (before paths, images and the page's end).
void text_end(TextState& t, std::string& out);

// Forgets the graphics state's text parameters (after a Q).
void text_reset(TextState& t);
