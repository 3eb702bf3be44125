// The input loop: reads the texts in order, hands each character to the
// typesetter and each control code sequence to the codes.
#pragma once

#include <string>
#include <vector>

#include "driver/decode.h"

// Why a run ended early: the message, and whether it must start a line of
// its own (after page progress marks).
struct RunStop {
  std::string message;
  bool own_line = false;
};

// A text of the run, as the validation found it: its name ("-" for
// standard input) and how it is read.
struct TextPlan {
  std::string name;
  EncodingChoice choice;
};
extern std::vector<TextPlan> text_plans;

// Writes the prologue (with the title and the generating command), sets
// the texts of text_plans one after the other, each from a new page, and
// ends the last page. False when the run must end early, with the reason
// in *stop.
bool typeset_text(const std::string& title, const std::vector<std::string>& command,
                  RunStop* stop);

// One line for each text that held bytes its encoding does not allow: how
// many, and where the first was.
std::vector<std::string> text_reports();
// Forgets them (before a second pass over the same texts).
void text_reports_clear();

// The reason the run cannot go on after a write or read failure, if any.
bool stream_failed(RunStop* stop);

void input_reset();
