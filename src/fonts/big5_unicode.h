// Big5 codes to Unicode, for fonts whose only character maps are Unicode.
#pragma once

#include <cstdint>

// The Unicode code point of the Big5 character lead·trail, or 0 when the
// code has none. The table is built from the C library's converters (BIG5,
// then CP950 for the codes BIG5 lacks) the first time it is asked for.
uint32_t big5_to_unicode(uint8_t lead, uint8_t trail);

// Builds the table now when it is not yet built.
void big5_unicode_prepare();

// True once the table exists (for tests: it is built once per run).
bool big5_table_built();
