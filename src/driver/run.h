// The run: arguments, validation, the document, the end sequence. The only
// place where a run ends.
#pragma once

// The program entry; returns the exit status.
int run_main(int argc, char** argv);

// The checks made before anything is written; false after a message.
bool validate_settings();

// Trailer, boxes left open, characters without glyphs, fonts released,
// the progress line ended. False when characters without glyphs are an
// error (-fm) and there were some.
bool finish_document();

// Every module back to the state of a fresh process, for a harness that
// runs KIVO more than once in one process.
void run_reset();
