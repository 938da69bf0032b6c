#include "foundation/apps/LScriptRunner.h"

#include <gtest/gtest.h>

// No script host here: the runner says so, and the callers go another way.
TEST(ScriptRunner, AnswersNotSupported) {
    LShortString why;
    EXPECT_EQ(LRunAppleScriptSource("tell application \"Mail\" to activate", &why), LTaskResult::Failed);
    EXPECT_STREQ(why.c_str(), kLScriptNotSupportedText);
    LCocoaAppleScript script("on Greet()\nend Greet");
    why = "";
    EXPECT_FALSE(script.Run("greet", nullptr, &why));
    EXPECT_STREQ(why.c_str(), kLScriptNotSupportedText);
}
