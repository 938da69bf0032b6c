#pragma once
// An archive that accepts one password, "right", and records every password
// it was asked to check: for the password prompts' tests.
#include <string>
#include <vector>

#include "archive/LUnavailableArchive.h"

namespace tessary::test {

class LockedArchive final : public LUnavailableArchive {
public:
    LockedArchive() : LUnavailableArchive("Test") {}
    bool CheckPassword(const char* candidate) override {
        asked.emplace_back(candidate);
        return asked.back() == "right";
    }
    std::vector<std::string> asked;
};

}  // namespace tessary::test
