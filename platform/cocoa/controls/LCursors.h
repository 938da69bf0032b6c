#pragma once
// The program's mouse cursor: one cursor at a time, shown over every window
// until another is set (the arrow lets each view show its own again). The
// program may hide the cursor; every cursor change shows it again first.
// Main thread.

#include <cstdint>

// Shows the cursor again when the program hid it, then the arrow.
void LCursorSetArrow();
// Records that the program hid (or showed) the cursor, hiding it meanwhile.
void LCursorSetHiddenByProgram(bool hidden);
bool LCursorIsHiddenByProgram();

void LSetIBeamCursor();
void LSetPointingHandCursor();

// The resize cursors of the drag bars.
enum class LResizeCursor { kLeft, kRight, kLeftRight, kUp, kDown, kUpDown };
void LSetResizeCursor(LResizeCursor cursor);

// The numbered cursor image of the resources ("<number>" image; its hot spot
// from "cur/<number>.cur" beside the images when a coordinate is negative,
// else the given one; without either the image's centre less one pixel).
// Each number is made once and kept for the life of the process; a number
// without an image shows the arrow and is not kept.
void LSetImageCursor(int number, int hotX, int hotY);
// The busy cursor: image 350 with its own hot spot.
void LSetCursorImage350();
