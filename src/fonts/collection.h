// TrueType collections (.ttc): the collection header, and the choice of
// the face a font id draws from.
//
// A base name NAME:N asks for face N. Without one, the face meant for
// Traditional Chinese is taken: the first face whose full name has the word
// TW ("AR PL UKai TW"), else the first whose full name has the word TC
// ("Noto Sans CJK TC"), else the first face with a name record in the zh-TW
// language (Windows language 0x0404, Macintosh language 19), else face 0.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/font_slot.h"
#include "fonts/reader.h"

// Most faces whose names the default choice looks at; a face past these
// is taken only when asked for by number.
constexpr uint32_t kFaceScanMax = 64;
// Of each face, the name records looked at and the characters of a full
// name read: the work of choosing a face is bounded whatever the font
// claims (real fonts have tens of records and names of tens of characters).
constexpr size_t kNameRecordsMax = 1024;
constexpr size_t kNameUnitsMax = 256;

// For a collection: checks its header and the table directory of every
// face against the file size, chooses the face and sets the slot's face,
// face_count and directory_at. For a single font: face 0, directory at 0;
// a face above 0 asked for is refused. False with `why` on failure.
bool ttf_read_collection(FontSlot& slot, std::string* why);

// One record of a name table: its platform, language and name id, and its
// string (a cursor over the table's storage, failed where it lies outside).
struct NameRecord {
  uint16_t platform = 0, language = 0, name_id = 0;
  Cursor text;
};

// Record `i` of the name table under `name`, whose strings start at
// `storage`; false when the records run past the table.
bool name_record(Cursor& name, uint16_t storage, size_t i, NameRecord* out);

// What a face's name table says about it.
struct FaceNames {
  bool full_name_says_tw = false;  // a full name (name id 4) with the word TW
  bool full_name_says_tc = false;  // ... with the word TC
  std::string full_name;           // in English where there is one, as UTF-8
  bool zh_tw_record = false;       // a record in the zh-TW language
};

// Reads the name table of the face of the slot's file whose table
// directory starts at directory_at (not held); a face without a readable
// name table says nothing.
FaceNames ttf_face_names(const FontSlot& slot, uint32_t directory_at);
