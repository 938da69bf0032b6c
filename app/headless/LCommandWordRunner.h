#pragma once
// The command words run without a window: "ZIP", "UNZIP"/"EXTRACT",
// "CONVERT"/"MERGE", "ENCRYPT", "DECRYPT", "SPLIT" and "EMAIL" (in any case)
// as argument 1, their options after it.
//
// A word never waits for a person: a question is answered as a cancel would
// answer it (on standard error), its outcomes are lines on standard output,
// and how it ended is noted for the process's exit status
// (LCommandWordExitStatus). Nothing is left half-written: an output takes
// its place only when complete.

// Runs the word of argv[1]; false when argv names no word.
bool LRunCommandWord(char** argv, int argc);
