// English characters: fixed cells or kerned runs.
#pragma once

void place_english(unsigned char ch);
void place_in_run(unsigned char ch);
