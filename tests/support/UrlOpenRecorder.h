#pragma once
// Records, for its lifetime, what the code under test asks the desktop to
// open (nothing is opened); the previous opener comes back afterwards.

#include <string>
#include <vector>

#include "foundation/files/LOpenURL.h"

namespace tessary::test {

class UrlOpenRecorder {
public:
    UrlOpenRecorder()
        : previous_(LSetUrlOpener([this](const char* target, bool) {
              opened_.emplace_back(target != nullptr ? target : "");
              return true;
          })) {}
    ~UrlOpenRecorder() { LSetUrlOpener(previous_); }
    UrlOpenRecorder(const UrlOpenRecorder&) = delete;
    UrlOpenRecorder& operator=(const UrlOpenRecorder&) = delete;

    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
    LUrlOpener previous_;
};

}  // namespace tessary::test
