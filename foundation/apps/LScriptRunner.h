#pragma once
// Running a piece of desktop-automation script source or a handler of a
// compiled script. This system has no script host for other applications:
// every call answers failed (2) with kLScriptNotSupportedText, and callers
// use another way (the mail program is composed through xdg-email).

#include <vector>
#include <string>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

inline constexpr const char kLScriptNotSupportedText[] = "Running scripts is not supported on this system.";

// Done when the script ran; here always Failed, with the reason in why (when given).
LTaskResult LRunAppleScriptSource(const char* source, LShortString* why = nullptr);

// A script made from source text or a compiled script file; calling one of
// its handlers (the name taken in any case) answers false / Failed here.
class LCocoaAppleScript {
public:
    explicit LCocoaAppleScript(const char* source) : source_(source ? source : "") {}
    // The handler with the parameters (none: no direct object is sent).
    bool Run(const char* handlerName, const std::vector<std::string>* parameters = nullptr, LShortString* why = nullptr);

private:
    std::string source_;
};
