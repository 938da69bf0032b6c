#pragma once
// MainDialog: the archiver's main window, the one application object the
// application delegate creates and shows. It handles the archive commands
// and the program's arguments; everything of the window itself (menus,
// closing, placement, the desktop's events) is its base's, LMainWindow.

#include <cstdint>

#include "app/LMainWindow.h"

class MainDialog : public LMainWindow {
public:
    MainDialog();
    ~MainDialog() override;

    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;

    // The program's arguments at start-up, and {"", path} for each document.
    void ProcessStartupArguments(char** argv, int argc) override;
    // Opens the document when the file exists; a missing path is ignored.
    void OpenDocument(const char* path) override;
    // Runs the command word of the arguments directly; answers 0.
    int RunCommandLine(int argc, char** argv) override;
    using LMainWindow::RunCommandLine;
    // True when one of the arguments is a command word ("ZIP", "UNZIP",
    // "EXTRACT", "CONVERT", "ENCRYPT", "SPLIT", "MERGE", "EMAIL", "DECRYPT"),
    // compared without regard to case.
    bool HasCommandWord(char** argv, int argc) override;
};
