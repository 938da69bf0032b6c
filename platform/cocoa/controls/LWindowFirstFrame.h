#pragma once
// Readying a hidden top-level window's first frame while the caller waits for
// other work (a start's archive being read): its native window is made (not
// shown) and it is painted once off screen, so that the fonts, pictures and
// styles a first paint loads are loaded by the time it is shown
// (LWindowShowAndPaint).

class LWindow;

void LWindowPrepareFirstFrame(LWindow* window);
