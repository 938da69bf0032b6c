#pragma once
// The file-list benchmark of tessary-bench (bench/list-view.sh):
//   list-view N [--minimal]   N rows of name, size and date put into the list
//                             view through its manager (or a minimal item
//                             model over the same strings), timed to the
//                             first painted frame, with the peak memory
//   list-sort N               the same, then sorted by name, size and date
// Answers the exit status: 0 done, 2 bad arguments.

int LListViewBenchmark(int argc, char** argv);

class LWindow;
// Runs the event loop until the window has painted a frame showing the rows
// of the list view with the id (for the main window's benchmark): the first
// paint that comes once it holds rows. Answers when that frame was over, in
// milliseconds since the process started; negative without the view.
double LWaitForListViewPaint(LWindow* window, int id);
