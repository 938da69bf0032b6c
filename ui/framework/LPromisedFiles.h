#pragma once
// Promised files: a drag whose source program writes the dragged files only
// once the receiver names a folder for them (the source's items carry the
// promised-file flavors of LPasteboard.h). The receiver makes a private paste
// folder in its caches folder, asks the user whether the files stay there or
// move to a folder of their choice, and waits in a progress task until the
// source has written them.
//
// The state is kept per drag, so that a drop target may call this when the
// drag enters and again at the drop: the user is asked once per drag, and a
// drag the user refused is not asked about again. Main thread only.

#include "foundation/threads/LTaskResult.h"
#include "foundation/text/LStringList.h"

struct LDragInfo;

// How long the source may go without writing anything new before the wait
// fails.
inline constexpr int kLPromisedFilesIdleLimitSeconds = 120;

// Answers Done with the received paths in `files`; Cancelled when the user
// cancelled (the paste folder is deleted); Failed when the drag holds no
// promised files or reading it failed, or when the files did not come.
LTaskResult LDropReceivePromisedFiles(const LDragInfo& drag, LStringList* files);

// Forgets the remembered drag; its paste folder stays on disk.
void LDropForgetPromisedFiles();
