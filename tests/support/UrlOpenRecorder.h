#pragma once
// Records, for its lifetime, what the code under test asks the desktop to
// open (nothing is opened) and answers as told (opened by default); the
// previous opener comes back afterwards.

#include <string>
#include <vector>

#include "foundation/files/LOpenURL.h"

namespace tessary::test {

class UrlOpenRecorder {
public:
    explicit UrlOpenRecorder(bool answer = true)
        : previous_(LSetUrlOpener([this, answer](const char* target, bool) {
              opened_.emplace_back(target != nullptr ? target : "");
              return answer;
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
