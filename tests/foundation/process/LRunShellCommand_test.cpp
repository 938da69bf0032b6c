/*
 * Compares the ways to run a tool: output-only runs give it no input even if a pipe is asked for,
 * piped runs pass on what the caller writes, and the capture helper returns standard output as
 * text.
 */
#include "foundation/process/LRunShellCommand.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/threads/LWaitHandler.h"

TEST(RunShellCommand, OutputOnlyRunsReadNothingAndPipedRunsTakeTheCallersInput) {
    LWaitHandler nobody;
    // Asked for a pipe, the output-only run still gives the tool no input.
    LToolCommand cat{"cat"};
    cat.stdinMode = LStdinMode::Pipe;
    LToolProcess reading;
    ASSERT_TRUE(LRunShellCommandReadOutput(reading, cat));
    EXPECT_FALSE(reading.WriteInput("ignored", nobody));
    EXPECT_TRUE(reading.Wait(nobody).ExitedWith(0));
    EXPECT_EQ(reading.Result().output, "");

    LToolProcess piped;
    ASSERT_TRUE(LRunShellCommandWithPipes(piped, LToolCommand{"cat"}));
    EXPECT_TRUE(piped.WriteInput("a $(b) line\n", nobody));
    // cat reads until its input ends, so without this the wait below would not finish.
    piped.CloseInput();
    EXPECT_TRUE(piped.Wait(nobody).ExitedWith(0));
    EXPECT_EQ(piped.Result().output, "a $(b) line\n");

    LString text;
    EXPECT_TRUE(RunShellCommandCaptureOutput(text, LToolCommand{"printf", "%s", "x y"}));
    EXPECT_STREQ(text.c_str(), "x y");
    LToolProcess missing;
    EXPECT_FALSE(LRunShellCommandReadOutput(missing, LToolCommand{"/nonexistent/tool"}));
}
