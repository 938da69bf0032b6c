#pragma once
// A fresh settings folder for each test: XDG_CONFIG_HOME points into a new
// temporary folder while the test runs.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestEnvironment.h"

class SettingsFolderTest : public testing::Test {
protected:
    std::string Folder() const { return dir_ / "config/tessary"; }
    std::string DomainFile(const std::string& domain = "com.orvelsoftware.tessary") const {
        return Folder() + "/" + domain + ".conf";
    }

    tessary::test::ScopedTempDir dir_;
    tessary::test::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_ / "config").c_str()};
};
