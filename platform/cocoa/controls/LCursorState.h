#pragma once
// The program's current cursor as a Qt cursor (platform code only).

#include <QCursor>

// The cursor the program set last (the arrow when none).
QCursor LCurrentProgramCursor();
