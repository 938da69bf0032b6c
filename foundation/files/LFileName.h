#pragma once
// Validation of a file name typed by the user.

#include "foundation/text/LString.h"

// Problem codes of a file name: 0 acceptable, 1 empty, 2 longer than 255
// bytes, 4 starts with '.', 5 holds a control character, 6 holds ':', '\' or
// '/'. Checked in this order; the scan for 5 and 6 stops at the first hit.
int LFileNameProblem(const char* name);

// The message shown for a problem code ("Invalid file name" for any code
// without a text of its own).
const char* LFileNameProblemText(int code);

// True when the name is acceptable. Otherwise false, and the message (when a
// buffer is given) says why; the buffer is emptied first.
bool LCheckFileName(const char* name, LShortString* message);
