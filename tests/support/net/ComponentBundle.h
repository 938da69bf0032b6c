#pragma once
// A stand-in program as the component server hands it out: the zip of its
// bundle (made with the real zip tool) and the two routes of a loopback
// component server that serve it, the manifest and the zip.

#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/codecs/LSha256.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/net/FakeHttpServer.h"

namespace tessary::test {

// The zip of "<fullName>/bin/<program>" (a shell script running `body`) and
// its desktop entry.
inline std::string MakeComponentBundleZip(const std::string& fullName, const std::string& program,
                                          const std::string& body) {
    ScopedTempDir work;
    const std::string bundle = work / fullName;
    MakeFolders(bundle + "/bin");
    EXPECT_TRUE(WriteFile(bundle + "/bin/" + program, "#!/bin/sh\n" + body + "\n"));
    chmod((bundle + "/bin/" + program).c_str(), 0755);
    EXPECT_TRUE(WriteFile(bundle + "/com.orvelsoftware." + program + ".desktop",
                          "[Desktop Entry]\nType=Application\nName=" + fullName + "\nExec=bin/" + program + "\n"));
    EXPECT_EQ(RunTool({"zip", "-qr", work / "z.zip", fullName}, work.path()).exitCode, 0);
    return ReadFile(work / "z.zip");
}

// The manifest line of a component zip: its digest and its file name.
inline std::string ComponentManifestLine(const std::string& applicationName, const std::string& zip) {
    return LSha256OfBytes(zip.data(), zip.size()) + "  " + applicationName + "i.zip\n";
}

// Serves the one component (manifest and zip).
inline void ServeComponent(FakeHttpServer& server, const std::string& applicationName, const std::string& zip) {
    server.Route("/components/linux/SHA256SUMS", HttpReply::WithLength(200, ComponentManifestLine(applicationName, zip)));
    server.Route("/components/linux/" + applicationName + "i.zip", HttpReply::WithLength(200, zip));
}

}  // namespace tessary::test
