#include "foundation/startup/LStartupSingletons.h"

#include <mutex>

#include "foundation/components/LComponentNotices.h"
#include "foundation/startup/LRunningLock.h"

namespace {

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

void Create() {
    LGetRunningLock();
    LRegisterComponentNotice(kAacdecNotice, nullptr);
    LRegisterComponentNotice(kA52decNotice, nullptr);
    LRegisterComponentNotice(kFaacNotice, nullptr);
    LRegisterComponentNotice(kFfmpegNotice, nullptr);
    LRegisterComponentNotice(kMp3elNotice, nullptr);
}

}  // namespace

void LCreateStartupSingletons() {
    static std::once_flag once;
    std::call_once(once, Create);
}
