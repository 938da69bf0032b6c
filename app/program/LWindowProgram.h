#pragma once
// The window program: the part of the program that shows windows, built as
// a library of the program (lib/tessary/libtessary-window.so) that the
// entry loads only for a start that needs a window. It takes the
// process as the entry prepared it (the kept command line, the crash
// handler, the network services) and runs the application.

inline constexpr const char kLWindowProgramLibrary[] = "libtessary-window.so";
inline constexpr const char kLWindowProgramEntry[] = "TessaryRunWindowProgram";
