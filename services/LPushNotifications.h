#pragma once
// Push notifications: short messages the maker publishes in a list on its
// notification server ("/components/notifications/tessary.txt", one
// notification a line, each a query string). A worker thread waits five
// minutes, fetches the list at most once a week into "notifications-en.txt"
// in the program's data folder, and hands the first notification that is
// meant for this system, version and moment, and that the user has not dealt
// with, to the main window as command 810, which shows it in the information
// bar. What the user does with it (811, 812: its buttons; 813: the close box)
// is kept under "PushNotifications/<id>".
//
// Without a configured notification server no thread starts and nothing is
// fetched.

#include <climits>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/threads/LThreadOwner.h"

class LWindow;

inline constexpr std::int32_t kLCommandShowNotification = 810;
inline constexpr std::int32_t kLCommandNotificationButton1 = 811;
inline constexpr std::int32_t kLCommandNotificationButton2 = 812;
inline constexpr std::int32_t kLCommandNotificationClosed = 813;
inline constexpr const char* kLNotificationListName = "notifications-en.txt";
inline constexpr const char* kLNotificationListPath = "/components/notifications/tessary.txt";

struct LPushNotificationButton {
    enum Action { kInvalid = -1, kNone = 0, kWebPage = 1, kInstall = 2, kLater = 3 };
    int action = kNone;
    std::string label;  // at most 259 bytes
    std::string data;   // a web page's address, or the install query
    std::string comp;   // from an install button's data
    std::string key;    // the program an install button runs
    bool swift = false;
};

struct LPushNotificationData {
    enum Os { kOsInvalid = -1, kOsAny = 0, kOsThis = 1, kOsOther = 2 };
    std::string id;
    int os = kOsAny;
    int osmin = 0, osmax = INT_MAX;    // system versions as major x 100 + minor
    int appmin = 0, appmax = INT_MAX;  // program versions the same way
    int svnmin = 0, svnmax = INT_MAX;  // build numbers
    std::string datemin, datemax;      // "year-month-day", local time
    std::string body;
    LPushNotificationButton buttons[2];

    // Whether the notification is for this system, this program and now,
    // and was neither dealt with nor put off for the last twelve hours.
    bool ShouldShow(std::int64_t now) const;
    // Its buttons may run: an id, a known os, ordered bounds and a body.
    bool IsValid() const;
};

// Parses one line (a query string) into data; false when a key named in its
// "vital" list is one this program does not know (the line is dropped).
bool LParseNotificationLine(const std::string& line, LPushNotificationData& data);
// The supported notifications of a list, in its order, up to the first empty
// line or the end.
std::vector<LPushNotificationData> LParseNotificationList(const std::string& text);

// The per-notification state: "RemindLater" or "Viewed" = now (the other
// removed).
void LMarkNotificationViewed(const std::string& id, std::int64_t now);
void LRemindNotificationLater(const std::string& id, std::int64_t now);

class LPushNotificationClient final : public LThreadOwner {
public:
    // What the main window lends the client (main thread unless noted).
    struct Hooks {
        // Shows the message in the information bar: the message, up to two
        // buttons (null label: none) and the close box's command.
        std::function<void(const char* message, const char* label1, std::int32_t command1, const char* label2,
                           std::int32_t command2, std::int32_t closeCommand)>
            showInBar;
        // Runs an install button: the program named key installed when
        // missing and started; answers whether that worked.
        std::function<bool(const LPushNotificationButton&)> install;
        // Asked on the worker thread: whether the window may show one now
        // (it must only read what is safe to read there).
        std::function<bool()> mayShow;
        // Called on the worker thread to hand command 810 to the window (by
        // default the window's own PostCommand).
        std::function<void()> post;
    };

    LPushNotificationClient() = default;
    ~LPushNotificationClient() override;

    // Remembers the window and starts the worker when "Settings"/"Runs" is 2
    // or more and a notification server is configured.
    void Start(LWindow* window, Hooks hooks);
    void Stop();
    // Commands 810-813 (true); any other false.
    bool OnCommand(std::int32_t id);

    void Run() override;

    // The current notification (its id empty when there is none).
    LPushNotificationData Current();
    void SetCurrent(const LPushNotificationData& data);

    // The waits of the worker: before the fetch, and between tests while the
    // window may not show one. Tests shorten them.
    int initialWaitMs = 300000;
    int retryWaitMs = 60000;

private:
    bool FetchList();
    void RunButton(int index);

    LWindow* window_ = nullptr;
    Hooks hooks_;
    std::mutex currentLock_;
    LPushNotificationData current_;
};
