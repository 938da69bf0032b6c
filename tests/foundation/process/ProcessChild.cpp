// A second program for the child-process tests: it stands for the program in
// the middle of an archive operation, so that a test can kill it there.
//
//   foundation_process_child hold TARGET
//       makes a staging folder and a replacement file beside TARGET, starts a
//       long-running tool and a long-running application, prints "<tool pid>
//       <application pid> <folder> <file>" and waits to be killed

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/process/LRunShellCommand.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "hold") != 0) return 2;
    LSiblingTemporaryFolder staging;
    LReplacementFile replacement;
    LToolProcess tool;
    LToolProcess application;
    LToolCommand applicationCommand{"sleep", "300"};
    applicationCommand.ownSession = true;
    applicationCommand.captureOutput = false;
    if (!staging.Create(argv[2]) || !replacement.Create(argv[2]) ||
        !LRunShellCommandReadOutput(tool, LToolCommand{"sleep", "300"}) || !application.Start(applicationCommand))
        return 1;
    std::printf("%d %d %s %s\n", tool.Pid(), application.Pid(), staging.Path(), replacement.TemporaryPath());
    std::fflush(stdout);
    for (;;) pause();
}
