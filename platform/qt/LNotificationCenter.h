#pragma once
// LNotificationCenter: named notifications with an object, delivered
// synchronously to the observers of that name (and of that object, or of any
// object) in the order they were added. Main thread only.
//
// Names the window layer posts: "LMacWindowDestroyNotification" (object: the
// window's view, before its owned objects are deleted) and the backing-scale
// change of a window.

#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kLMacWindowDestroyNotification = "LMacWindowDestroyNotification";
// A top-level window moved to a screen of another backing scale (object: the
// window, an LNativeWindow).
inline constexpr const char* kLWindowDidChangeBackingProperties = "NSWindowDidChangeBackingPropertiesNotification";
// A view's frame changed (object: the view, an LNativeView).
inline constexpr const char* kLViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";

class LNotificationCenter {
public:
    using Handler = std::function<void(const char* name, const void* object)>;

    static LNotificationCenter& Default();

    // Observes name for object (null: any object); answers a token.
    int AddObserver(const char* name, const void* object, Handler handler);
    void RemoveObserver(int token);
    void Post(const char* name, const void* object);

private:
    struct Observer {
        int token;
        std::string name;
        const void* object;
        Handler handler;
    };
    std::vector<Observer> observers_;
    int nextToken_ = 1;
};
