#pragma once
// The worker task "LZipOptionsElevateProcess": stores the context-menu
// setting with the rights of the process it runs in.
//
// It reads one byte of input. When it came: indeterminate progress, the
// setting "EnableRightClickContext" under "Settings" becomes "1" for a
// non-zero byte and "0" for zero, the byte is sent back as a success result
// and the task answers 0; when the setting cannot be stored, an error and a
// failure result carrying the byte are sent instead and the task answers 2.
// When the input ended first it sends the result of kind 1 and answers 2.

#include "foundation/worker/LWorkerTask.h"

class LZipOptionsElevateTask final : public LWorkerTask {
public:
    LZipOptionsElevateTask() : LWorkerTask("LZipOptionsElevateProcess") {}
    int Run(LWorkerChannel& channel) override;
};
