#pragma once
// Memory made ready on a helper thread while the calling thread waits for
// something else, ahead of a burst of work that would fault it in.
//
// Filling a window's views makes thousands of small objects on the main
// thread's heap and list rows in their pools; where they land on fresh
// pages, each page costs a fault, and on virtual machines a fault costs more
// than the objects made in it. Asked before a wait, the calling thread's
// heap (glibc's) takes blocks of that much room; one helper thread touches
// their pages and frees them again, so that the room is there, faulted in,
// for the allocations that follow, and then runs `more` (a pool's reserve,
// say). A 64 KiB block made after the first call's blocks stays for good, so
// that freed room below it is not given back to the system from the heap's
// top. Meant for once in a while (a program's first open), not for every
// allocation. When no thread can be started, nothing is prepared.

#include <cstddef>
#include <functional>

void LPrepareMemoryAhead(std::size_t heapBytes, std::function<void()> more);
