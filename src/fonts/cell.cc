#include "fonts/cell.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fonts/reader.h"

namespace {

void box_cell(FontSlot& slot) {
  slot.cell_x = slot.x_min;
  slot.cell_y = slot.y_min;
  slot.cell_width = slot.width;
  slot.cell_height = slot.height;
  slot.em_cell = false;
}

// OS/2 (version 0 and later):
//   68  i16  sTypoAscender
//   70  i16  sTypoDescender
bool typo_metrics(const FontSlot& slot, int16_t* ascender, int16_t* descender) {
  if (!slot.os2.present) return false;
  Cursor os2 = table_cursor(slot, slot.os2);
  cursor_seek(os2, 68);
  *ascender = cursor_i16(os2);
  *descender = cursor_i16(os2);
  return !os2.failed;
}

bool tag_is(const uint8_t* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

}  // namespace

// BASE:
//   0   u16       majorVersion, minorVersion (1.0 or 1.1)
//   4   Offset16  horizAxisOffset (from the table)
// Axis:
//   0   Offset16  baseTagListOffset, 2 Offset16 baseScriptListOffset (from the axis)
// BaseTagList:
//   0   u16       baseTagCount, then the tags (4 bytes each)
// BaseScriptList:
//   0   u16       baseScriptCount, then records: +0 tag, +4 Offset16 baseScriptOffset
// BaseScript:
//   0   Offset16  baseValuesOffset (0: none)
// BaseValues:
//   0   u16       defaultBaselineIndex, 2 u16 baseCoordCount, 4 Offset16 baseCoordOffsets[]
//   (one coordinate for each tag of the list, in its order)
// BaseCoord (formats 1 to 3):
//   0   u16       format, 2 i16 coordinate
bool ttf_read_base(const FontSlot& slot, IdeoBaselines* out) {
  if (!slot.base.present) return false;
  Cursor base = table_cursor(slot, slot.base);
  cursor_seek(base, 4);
  const uint16_t axis_at = cursor_u16(base);
  if (base.failed || axis_at == 0) return false;
  cursor_seek(base, axis_at);
  const uint16_t tags_at = cursor_u16(base);
  const uint16_t scripts_at = cursor_u16(base);
  if (base.failed || tags_at == 0 || scripts_at == 0) return false;
  const size_t tag_list = size_t{axis_at} + tags_at;
  const size_t script_list = size_t{axis_at} + scripts_at;

  cursor_seek(base, tag_list);
  const uint16_t tag_count = cursor_u16(base);
  if (base.failed || !cursor_fits(base, tag_list + 2, 4 * size_t{tag_count})) return false;
  int ideo = -1, idtp = -1;
  for (size_t t = 0; t < tag_count; ++t) {
    const uint8_t* tag = base.data + tag_list + 2 + 4 * t;
    if (tag_is(tag, "ideo")) ideo = static_cast<int>(t);
    if (tag_is(tag, "idtp")) idtp = static_cast<int>(t);
  }
  if (ideo < 0) return false;

  cursor_seek(base, script_list);
  const uint16_t script_count = cursor_u16(base);
  if (base.failed || !cursor_fits(base, script_list + 2, 6 * size_t{script_count})) return false;
  // The script to read: hani, else kana, else hang, else the first.
  size_t chosen = script_count;
  int rank = 4;
  for (size_t k = 0; k < script_count; ++k) {
    const uint8_t* tag = base.data + script_list + 2 + 6 * k;
    const int r = tag_is(tag, "hani") ? 0 : tag_is(tag, "kana") ? 1 : tag_is(tag, "hang") ? 2 : 3;
    if (r < rank) {
      rank = r;
      chosen = k;
    }
  }
  if (chosen == script_count) return false;
  cursor_seek(base, script_list + 2 + 6 * chosen + 4);
  const size_t script = script_list + cursor_u16(base);
  cursor_seek(base, script);
  const uint16_t values_at = cursor_u16(base);
  if (base.failed || values_at == 0) return false;
  const size_t values = script + values_at;
  cursor_seek(base, values + 2);
  const uint16_t coord_count = cursor_u16(base);
  if (base.failed) return false;
  auto coordinate = [&](int index, int16_t* v) {
    if (index < 0 || index >= coord_count) return false;
    cursor_seek(base, values + 4 + 2 * static_cast<size_t>(index));
    const uint16_t coord_at = cursor_u16(base);
    if (base.failed || coord_at == 0) return false;
    cursor_seek(base, values + coord_at);
    const uint16_t format = cursor_u16(base);
    *v = cursor_i16(base);
    return !base.failed && format >= 1 && format <= 3;
  };
  if (!coordinate(ideo, &out->ideo)) return false;
  out->has_idtp = coordinate(idtp, &out->idtp);
  return true;
}

bool font_choose_cell(FontSlot& slot, std::string* why) {
  const int32_t em = slot.units_per_em;
  if (slot.map_kind == CharMapKind::big5 || em < 16 || em > 16384) {
    // The font box (a Unicode font without a usable em: as the Big5 fonts).
    box_cell(slot);
    const int32_t side_max = slot.box_side_max;
    if (slot.width > side_max || slot.height > side_max) {
      *why = "has a font box " + std::string(slot.width > side_max ? "wider" : "taller") +
             " than " + std::to_string(side_max) + " units, too large for PostScript user paths";
      return false;
    }
    return true;
  }
  int32_t bottom = 0, top = 0;
  IdeoBaselines baselines;
  int16_t ascender = 0, descender = 0;
  if (ttf_read_base(slot, &baselines)) {
    bottom = baselines.ideo;
    top = baselines.has_idtp ? baselines.idtp : bottom + em;
  }
  if (top - bottom <= 0 || top - bottom > slot.box_side_max) {
    if (typo_metrics(slot, &ascender, &descender) &&
        std::abs((ascender - descender) - em) * 50 <= em) {
      bottom = descender;
      top = ascender;
    } else {
      bottom = -static_cast<int32_t>(std::lround(0.12 * em));
      top = static_cast<int32_t>(std::lround(0.88 * em));
    }
  }
  slot.cell_x = 0;
  slot.cell_y = bottom;
  slot.cell_width = static_cast<uint16_t>(em);
  slot.cell_height = static_cast<uint16_t>(top - bottom);
  slot.em_cell = true;
  return true;
}
