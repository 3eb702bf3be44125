// English characters: fixed cells or kerned runs.
#pragma once

void place_english(unsigned char ch);

// A tab: tab_spaces spaces, as place_english(' ') places each, in a time
// that does not grow with their number where the spaces only move the pen.
void place_tab();
void place_in_run(unsigned char ch);
