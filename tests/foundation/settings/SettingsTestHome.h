#pragma once
// A fresh settings folder for each test: XDG_CONFIG_HOME points into a new
// temporary folder while the test runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TestEnvironment.h"

class SettingsFolderTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", saved_.c_str(), 1); }

    std::string Folder() const { return dir_ / "config/tessary"; }
    std::string DomainFile(const std::string& domain = "com.orvelsoftware.tessary") const {
        return Folder() + "/" + domain + ".conf";
    }

    tessary::test::ScopedTempDir dir_;
    std::string saved_;
};
