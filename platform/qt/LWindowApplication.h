#pragma once
// LWindowApplication: the application object of a program that shows
// windows, made once at the start of main and kept to its end, with the
// desktop layer started on it. A program run without a display (a benchmark
// on a build machine) gets the offscreen platform unless the environment
// names another.

class LWindowApplication {
public:
    LWindowApplication(int& argc, char** argv);
    ~LWindowApplication();
    LWindowApplication(const LWindowApplication&) = delete;
    LWindowApplication& operator=(const LWindowApplication&) = delete;

private:
    struct Application;
    Application* application_;
};
