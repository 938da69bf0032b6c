#pragma once
// The operating-system version that version-dependent code chooses by.
//
// The program answers one fixed, emulated version (12.0.0) rather than the
// kernel's: the version branches were written for another system, and a fixed
// answer keeps them deterministic (the modern branches are taken, the "too new"
// and "unsupported" checks never stop the program).

// Major, minor and patch of the emulated system version; each out may be null.
void GetSystemVersion(int* major, int* minor, int* patch);

// Test hook: makes GetSystemVersion answer another version from now on.
void LSetSystemVersionForTesting(int major, int minor, int patch);
