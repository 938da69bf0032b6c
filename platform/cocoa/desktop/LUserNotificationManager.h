#pragma once
// The desktop notification of the main window: one notification at a time
// through the desktop's notification service (org.freedesktop.Notifications
// on the session bus), closed again after a time-out, with the user's
// reaction handed to the window on the main thread: a click on the
// notification is activation 1, its dismissal by the user activation 2.
// Without a session bus nothing is shown and nothing fails. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/framework/LWindow.h"

class LUserNotificationManager {
public:
    // Reactions go to onActivation (1 clicked, 2 dismissed) while the window
    // is alive; on the session bus.
    LUserNotificationManager(LWindow* window, std::function<void(int)> onActivation);
    // The same on the bus at the address (tests); an empty address: no bus.
    LUserNotificationManager(LWindow* window, std::function<void(int)> onActivation, const std::string& busAddress);
    ~LUserNotificationManager();
    LUserNotificationManager(const LUserNotificationManager&) = delete;
    LUserNotificationManager& operator=(const LUserNotificationManager&) = delete;

    // Shows the texts (and the picture file, "" none) in place of the
    // notification shown before, and closes it after timeoutSeconds.
    void sendNotification(const char* text, const char* title, const char* subtitle, const char* imagePath,
                          int timeoutSeconds);
    // Stops the time-out and closes the notification shown.
    void removeNotification();

    bool HasBus() const;
    // "LNOTIFICATION_Tessary_<n>" of the last notification sent ("" none).
    std::string Identifier() const;
    // The service's number of the notification shown (0: none).
    std::uint32_t ShownId() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
