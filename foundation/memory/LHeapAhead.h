#pragma once
// Heap memory of the calling thread faulted in ahead of a burst of small
// allocations, while the thread waits for something else.
//
// Filling a window's views makes thousands of small objects on the main
// thread's heap; where the heap grows into fresh pages, each page costs a
// fault, and on virtual machines a fault costs more than the objects made
// in it. Asked before a wait, the heap takes blocks of that much room, a
// helper thread touches their pages and frees them again, and the room is
// there, faulted in, for the allocations that follow. A small block made
// after them stays for good, so that the freed room is not given back to the
// system from the heap's top.

#include <cstddef>

void LPrepareHeapAhead(std::size_t bytes);
