/*
 * Keeps observers in one list in registration order and identifies each by a token that counts up
 * from 1. Post first gathers the tokens that match, then looks each up again just before its call,
 * so an observer added during delivery waits for the next post.
 */
#include "platform/qt/LNotificationCenter.h"

#include <algorithm>

LNotificationCenter& LNotificationCenter::Default() {
    static LNotificationCenter center;
    return center;
}

int LNotificationCenter::AddObserver(const char* name, const void* object, Handler handler) {
    int token = nextToken_++;
    observers_.push_back(Observer{token, name ? name : "", object, std::move(handler)});
    return token;
}

void LNotificationCenter::RemoveObserver(int token) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [token](const Observer& o) { return o.token == token; }),
                     observers_.end());
}

void LNotificationCenter::Post(const char* name, const void* object) {
    const std::string wanted = name ? name : "";
    // Handlers may add or remove observers: deliver to the ones present now,
    // skipping any removed on the way.
    std::vector<int> tokens;
    for (const Observer& observer : observers_) {
        if (observer.name == wanted && (!observer.object || observer.object == object)) tokens.push_back(observer.token);
    }
    for (int token : tokens) {
        auto it = std::find_if(observers_.begin(), observers_.end(),
                               [token](const Observer& o) { return o.token == token; });
        if (it == observers_.end()) continue;
        // Called through a copy, because a handler that adds or removes observers can move or
        // destroy the stored one while it runs.
        Handler handler = it->handler;
        handler(name, object);
    }
}
