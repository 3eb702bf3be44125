// Where the document goes: standard output, or the file -o names. A file
// is written under a temporary name in its own directory and renamed onto
// its name when the document is complete, so that a run that ends
// unfinished (a write error, a signal, a stop before the first page)
// leaves no half file behind and a file of that name as it was.
#pragma once

#include <string>
#include <vector>

#include "base/options.h"

// Whether the run writes PDF: as -of says, else as the name of -o says
// (one ending in ".pdf", in any case); PostScript otherwise.
bool writes_pdf(const Options& options);

// Whether the document goes to standard output: no -o, or -o -.
bool writes_to_standard_output(const Options& options);

// The first of the files that is the file the name (of -o) is, whatever
// names they have (a link, another path); "" when none is. A document
// renamed onto its own text would take the text's place.
std::string output_among(const std::string& name, const std::vector<std::string>& files);

// The file a document is being written to.
struct OutputFile {
  std::string name;       // as -o gave it, for messages
  std::string target;     // what the document becomes (a symbolic link followed)
  std::string temporary;  // the file written, beside the target; "" when the
                          // target itself is written (a device, a FIFO)
  int fd = -1;            // -1 when no file is open
};

// Opens the output for the name: a new temporary file beside the target
// (created exclusively, with mode 0666 less the umask), or the target
// itself when it is there and no regular file (/dev/null, a FIFO). While
// a temporary file is open, SIGINT, SIGTERM and SIGHUP remove it before
// the run dies of them as it would have. False with the message, and
// nothing made, when the document cannot go there: the directory missing
// or not writable, a directory of the name, a file the user may not write.
bool output_open(OutputFile& out, const std::string& name, std::string* message);

// Puts the finished document in place: the temporary file synced, closed
// and renamed onto the target (a target written itself is closed). False
// with the message, the temporary file removed, when one of them fails.
bool output_commit(OutputFile& out, std::string* message);

// Gives the document up: the temporary file closed and removed, the
// target as it was. Nothing when no file is open.
void output_discard(OutputFile& out);

// Removes the open temporary file, if any, with async-signal-safe calls
// only: for the ends of a run that cannot discard it in order (memory
// that ran out).
void output_remove_temporary();
