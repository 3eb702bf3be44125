// The usage screen and the help screens. Each screen is fixed text written
// to the document stream (base/sink.h): the banner first, then the screen's
// lines, every one padded with blanks to the screen's common width and
// followed by a newline. The functions only write; the caller flushes and
// ends the run.
#pragma once

#include "base/sink.h"

// --version: the version line.
void show_version(Sink& out);

// The three-line banner that opens every screen.
void show_banner(Sink& out);

// No arguments at all: a short list of the switches.
void show_usage(Sink& out);

// -h or -?: the option summary.
void show_option_summary(Sink& out);
// --help: the summary, then the switches and files it does not list.
void show_help(Sink& out);

// -hc: the internal control codes.
void show_control_codes(Sink& out);

// -hf: the Chinese and English fonts, where to get them, and the further
// TrueType fonts that are recognised. Chinese names are in Big5.
void show_font_listing(Sink& out);

// -hb: the readme.
void show_readme(Sink& out);

// -ht: acknowledgment and version history.
void show_history(Sink& out);
