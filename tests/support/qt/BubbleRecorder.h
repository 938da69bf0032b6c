#pragma once
// The bubbles controls show, recorded instead of shown for as long as the
// recorder lives: the shower before it is put back however a test ends.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LControlBubble.h"

namespace tessary::test {

struct ShownBubble {
    std::int32_t id = 0;
    std::string text;
    bool operator==(const ShownBubble&) const = default;
};

class BubbleRecorder {
public:
    BubbleRecorder()
        : previous_(LSetControlBubbleShower([this](LWindow*, std::int32_t id, const char* text) {
              shown.push_back({id, text != nullptr ? text : ""});
          })) {}
    ~BubbleRecorder() { LSetControlBubbleShower(previous_); }
    BubbleRecorder(const BubbleRecorder&) = delete;
    BubbleRecorder& operator=(const BubbleRecorder&) = delete;

    // Each bubble as "id:text".
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const ShownBubble& bubble : shown) lines.push_back(std::to_string(bubble.id) + ":" + bubble.text);
        return lines;
    }

    std::vector<ShownBubble> shown;

private:
    LControlBubbleShower previous_;
};

}  // namespace tessary::test
