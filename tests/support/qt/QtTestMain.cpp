// Entry point of the test programs that need a QApplication: a private home
// and XDG folders, then Qt on the offscreen platform with two screens
// (1440x900 at scale 1 and 1280x800 at scale 2 to its right), the Fusion
// style and DejaVu Sans sized in pixels, so pixel samples are the same on
// every machine and no window ever shows on a developer's desktop.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace tessary::test {
void SetUpTestHome();
}

namespace {

// The cases of a program run one after another in one process (in shards),
// so each starts with the settings of a fresh user, as it would in a process
// of its own: what one case wrote (a host, a folder, a look) never steers
// the next. The settings are files the program rereads when they change.
class FreshSettingsForEachCase : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (!config || !*config) return;
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(config) / "tessary", ignored);
    }
};

}  // namespace

int main(int argc, char** argv) {
    tessary::test::SetUpTestHome();
    // The look must not follow the developer's desktop: no session bus,
    // unless a test program runs on a private one of its own.
    if (!std::getenv("TESSARY_TEST_PRIVATE_SESSION_BUS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessary-tests-use-no-session-bus", 1);
    // TESSARY_TEST_SCREENS_FILE: another arrangement of screens, for the
    // tests that need the main screen at another scale.
    const char* screens = std::getenv("TESSARY_TEST_SCREENS_FILE");
    std::string platform = std::string("offscreen:configfile=") + (screens && *screens ? screens : TESSARY_TEST_SCREENS);
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    // Scale factors come only from the screen configuration.
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    QApplication::setFont(font);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsForEachCase);
    return RUN_ALL_TESTS();
}
