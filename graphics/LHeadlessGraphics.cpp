/*
 * Sets the platform variable before constructing the QGuiApplication, which reads it then and
 * keeps using argc and argv until the destructor deletes it.
 */
#include "graphics/LHeadlessGraphics.h"

#include <QGuiApplication>
#include <cstdlib>

struct LHeadlessGraphics::Application {
    Application(int& argc, char** argv) : app(argc, argv) {}
    QGuiApplication app;
};

LHeadlessGraphics::LHeadlessGraphics(int& argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application_ = new Application(argc, argv);
}

LHeadlessGraphics::~LHeadlessGraphics() { delete application_; }
