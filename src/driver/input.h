// The input loop: reads the texts in order, hands each character to the
// typesetter and each control code sequence to the codes.
#pragma once

#include <string>
#include <vector>

#include "driver/run.h"

// Why a run ended early: the message, and a line that says where and
// what to do, when there is one. A run that stops at an illegal control
// code finishes its document (`finish`): everything set before the code
// prints.
struct RunStop {
  std::string message;
  std::string where;
  bool finish = false;
};

// Writes the prologue (with the title and the generating command), sets
// the run's texts one after the other, each from a new page, and ends the
// last page. False when the run must end early, with the reason in *stop.
bool typeset_text(Run& run, Pass& pass, const std::string& title,
                  const std::vector<std::string>& command, RunStop* stop);

// The reason the run cannot go on after a write or read failure, if any.
bool stream_failed(const Run& run, RunStop* stop);
