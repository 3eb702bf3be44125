// The glyph engine's run-level operations.
#pragma once

// Empties the record of glyph procedures written so far.
void ttf_start();
// Releases every font that was asked for and the procedure record.
void ttf_finish();
