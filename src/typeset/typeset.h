// The input loop: reads the text once and places every byte.
#pragma once

void typeset_text();
