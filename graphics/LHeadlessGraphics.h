#pragma once
// LHeadlessGraphics: what a program without windows (a benchmark, a tool)
// needs before it measures or draws text: the GUI application object of the
// painting library, on the offscreen platform unless the environment names
// another. Made once at the start of main and kept until its end; a program
// that already has an application object needs none.

class LHeadlessGraphics {
public:
    LHeadlessGraphics(int& argc, char** argv);
    ~LHeadlessGraphics();
    LHeadlessGraphics(const LHeadlessGraphics&) = delete;
    LHeadlessGraphics& operator=(const LHeadlessGraphics&) = delete;

private:
    struct Application;
    Application* application_;
};
