#pragma once
// Seeding of the system library's random generator.

// Seeds rand() with the wall-clock time in milliseconds (cut to 32 bits) XOR
// the process id XOR the current time in seconds, and notes that it is seeded.
void LSeedRandom();
// Whether LSeedRandom has run in this process.
bool LIsRandomSeeded();
