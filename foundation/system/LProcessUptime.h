#pragma once
// How long the process has been running, for benchmarks that time a program
// from its start: the process's start time (clock ticks since boot, from
// /proc/self/stat) against the boot-time clock now. 10 ms resolution; -1 when
// the start time cannot be read.
double LMillisecondsSinceProcessStart();
