#pragma once
// The version of the program's bundle (its install prefix, see
// LBundle.h): the build's version text stands in for the
// bundle's version record.

// Reads a version text: a leading word starting with 'V' is skipped up to
// its space; major is the number before the first '.', minor the number after
// it. False when the text is null or empty.
bool LParseBundleVersion(const char* text, int* major, int* minor);
// The version of a bundle: null (or the program's own install prefix) gives
// the program's build version; other bundles carry no version here (false).
bool LGetBundleVersion(const char* bundlePath, int* major, int* minor);
// The program's build version text ("1.0.0").
const char* LBuildVersionText();
