#include "ps/writer.h"

#include <utility>

void ps_carry_over(PsWriter& to, PsWriter& from) {
  to.defined = std::move(from.defined);
  to.defined.last_font = -1;
  to.defined.last_bits = nullptr;
  to.type3.glyph_uses = std::move(from.type3.glyph_uses);
  to.english_fonts_used = std::move(from.english_fonts_used);
  to.reports = std::move(from.reports);
}
