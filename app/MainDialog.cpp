/*
 * Passes window commands to the base class, looks for command words among arguments, and opens an
 * existing document by wrapping its path as a two-entry argument list for ProcessStartupArguments.
 */
#include "app/MainDialog.h"

#include "app/LCommandWords.h"
#include "foundation/files/LFolders.h"

MainDialog::MainDialog() = default;

MainDialog::~MainDialog() = default;

void MainDialog::OnInitDialog() {}

void MainDialog::OnCommand(std::int32_t id, std::int32_t detail) { LMainWindow::OnCommand(id, detail); }

void MainDialog::ProcessStartupArguments(char**, int) {}

void MainDialog::OpenDocument(const char* path) {
    if (!path || !LFileExists(path)) return;
    char empty[] = "";
    char* argv[] = {empty, const_cast<char*>(path), nullptr};
    ProcessStartupArguments(argv, 2);
}

int MainDialog::RunCommandLine(int, char**) { return 0; }

bool MainDialog::HasCommandWord(char** argv, int argc) {
    // Stops at argc or at a null entry, whichever comes first.
    for (int i = 0; i < argc && argv[i]; ++i) {
        if (LIsCommandWord(argv[i])) return true;
    }
    return false;
}
