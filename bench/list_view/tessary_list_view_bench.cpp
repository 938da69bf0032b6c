// tessary-list-view-bench: the drawing commands of tessary-bench, "list-view
// N [--minimal]" and "list-sort N" (see bench/engines/tessary_bench.cpp), which hands them
// here so that its other commands load no window library.

#include "platform/cocoa/desktop/LListViewBenchmark.h"

int main(int argc, char** argv) { return LListViewBenchmark(argc, argv); }
