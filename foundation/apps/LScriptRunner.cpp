/*
 * Both functions ignore the script, put the fixed text in why when given, and report failure.
 */
#include "foundation/apps/LScriptRunner.h"

LTaskResult LRunAppleScriptSource(const char*, LShortString* why) {
    if (why) *why = kLScriptNotSupportedText;
    return LTaskResult::Failed;
}

bool LCocoaAppleScript::Run(const char*, const std::vector<std::string>*, LShortString* why) {
    if (why) *why = kLScriptNotSupportedText;
    return false;
}
