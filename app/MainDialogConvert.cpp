// Convert, split, encryption and self-extracting archives: the commands the
// command table hands to this area.
#include "app/MainDialog.h"

void MainDialog::ConvertArchive(const char*) {}
void MainDialog::RunSplitCommand() {}
void MainDialog::RunEncryptionCommand() {}
void MainDialog::MakeSelfExtracting(bool) {}
