/*
 * Makes the running lock object and registers the licence notices, once per process however often
 * and from however many threads it is asked. Making the object does not take the lock; that needs
 * a call to its Acquire.
 */
#include "foundation/startup/LStartupSingletons.h"

#include <mutex>

#include "foundation/components/LComponentNotices.h"
#include "foundation/startup/LRunningLock.h"

namespace {

// The notices are static arrays, so the pointers given to the registry stay valid until the
// process ends. In the texts, "\r\n" parts the heading line from the body.
const char kAacdecNotice[] =
    "This application may use the aacdec component.\r\n"
    "aacdec is an AAC audio decoder from another project. It is free software, "
    "distributed under the terms of its own licence, which comes with its source code.";

const char kA52decNotice[] =
    "This application may use the a52dec component.\r\n"
    "a52dec is an ATSC A/52 (AC-3) audio decoder from another project. It is free software, "
    "distributed under the terms of its own licence, which comes with its source code.";

const char kFaacNotice[] =
    "FAAC, the Freeware Advanced Audio Coder.\r\n"
    "This application may use the FAAC component, an AAC audio encoder from another project. "
    "It is distributed under the terms of its own licence, which comes with its source code.";

const char kFfmpegNotice[] =
    "This application may use the FFmpeg component.\r\n"
    "FFmpeg is a collection of audio and video libraries from another project. It is free software, "
    "distributed under the terms of its own licence, which comes with its source code.";

const char kMp3elNotice[] =
    "This application may use the MP3EL component.\r\n"
    "MP3EL is an MP3 audio encoder library from another project. It is distributed under the terms "
    "of its own licence, which comes with its source code.";

// The command-line tools the archive classes run.
const char kSevenZipToolNotice[] =
    "This application runs the 7-Zip command-line tool (7zz).\r\n"
    "7-Zip is copyright Igor Pavlov. Most of its code is distributed under the GNU Lesser General Public "
    "License (LGPL); some parts are under the BSD 3-clause license, and the unRAR code under the GNU LGPL "
    "with the unRAR restriction. Its source code is available from its project.";

const char kArjToolNotice[] =
    "This application runs the ARJ command-line tool (arj).\r\n"
    "ARJ is copyright ARJ Software Russia. It is free software, distributed under the terms of the GNU "
    "General Public License (GPL); its source code is available from its project.";

// Covers the GPL tools that have no notice of their own and names dmg2img as one of them; ARJ and
// par2 are under the GPL too but are registered separately.
const char kGplToolsNotice[] =
    "This application runs command-line tools distributed under the GNU General Public License (GPL), "
    "among them dmg2img for disk images.\r\n"
    "They are separate programs, run as they are installed on this computer; each comes with its licence "
    "and its source code is available from its project.";

const char kPar2ToolNotice[] =
    "This application runs the par2 command-line tool (par2cmdline) for recovery files.\r\n"
    "par2cmdline is free software, distributed under the terms of the GNU General Public License (GPL); "
    "its source code is available from its project.";

// The lock object comes first because static objects are destroyed in the reverse order of their
// construction: any static object first built by the calls below is gone before the lock is
// released.
void Create() {
    LGetRunningLock();
    // The order of these calls is the order of registration. A new notice needs a call here as
    // well as its text above.
    LRegisterComponentNotice(kAacdecNotice, nullptr);
    LRegisterComponentNotice(kA52decNotice, nullptr);
    LRegisterComponentNotice(kFaacNotice, nullptr);
    LRegisterComponentNotice(kFfmpegNotice, nullptr);
    LRegisterComponentNotice(kMp3elNotice, nullptr);
    LRegisterComponentNotice(kSevenZipToolNotice, nullptr);
    LRegisterComponentNotice(kArjToolNotice, nullptr);
    LRegisterComponentNotice(kGplToolsNotice, nullptr);
    LRegisterComponentNotice(kPar2ToolNotice, nullptr);
}

}  // namespace

void LCreateStartupSingletons() {
    static std::once_flag once;
    // Callers that arrive while Create is running wait for it to finish, so none returns with only
    // part of the notices registered. Create must not call back into this function, as it would
    // wait for itself.
    std::call_once(once, Create);
}
