#pragma once
// Runs the progress tasks the code under test starts, with a progress sink the
// test can read and cancel, and records each task's title and width. Installed
// for the object's lifetime; the previous runner comes back afterwards.

#include <string>
#include <vector>

#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LHeadlessProgress.h"

namespace tessary::test {

class ProgressTaskRecorder final : public LProgressTaskRunner {
public:
    // Tasks run with this object's own headless sink (`progress`).
    ProgressTaskRecorder() : ProgressTaskRecorder(progress) {}
    // Tasks run with the caller's sink.
    explicit ProgressTaskRecorder(LWaitable& sink) : sink_(sink), previous_(LSetProgressTaskRunner(this)) {}
    ~ProgressTaskRecorder() override { LSetProgressTaskRunner(previous_); }
    ProgressTaskRecorder(const ProgressTaskRecorder&) = delete;
    ProgressTaskRecorder& operator=(const ProgressTaskRecorder&) = delete;

    LTaskResult RunProgressTask(void*, const char* title, int width, const LProgressWork& work) override {
        titles.emplace_back(title ? title : "");
        widths.push_back(width);
        return work(sink_);
    }

    LHeadlessProgress progress;
    std::vector<std::string> titles;
    std::vector<int> widths;

private:
    LWaitable& sink_;
    LProgressTaskRunner* previous_;
};

}  // namespace tessary::test
