#include "platform/qt/LWindowApplication.h"

#include <QApplication>
#include <cstdlib>

#include "platform/LPlatform.h"

struct LWindowApplication::Application {
    Application(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
};

LWindowApplication::LWindowApplication(int& argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    application_ = new Application(argc, argv);
    LStartPlatform();
}

LWindowApplication::~LWindowApplication() {
    LStopPlatform();
    delete application_;
}
