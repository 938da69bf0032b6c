#include "platform/qt/LModalGate.h"

#include <QApplication>
#include <QWindow>
#include <algorithm>

#include "platform/cocoa/controls/LCocoaPanelImpl.h"

LModalGate& LModalGate::Instance() {
    static LModalGate gate;
    return gate;
}

void LModalGate::Begin(QWidget* modalWindow) { runs_.emplace_back(modalWindow); }

void LModalGate::End(QWidget* modalWindow) {
    for (auto it = runs_.end(); it != runs_.begin();) {
        --it;
        if (it->data() == modalWindow || it->isNull()) {
            runs_.erase(it);
            break;
        }
    }
    // Listeners may start or end runs themselves: work on a copy.
    std::vector<std::function<void()>> listeners;
    for (const auto& entry : listeners_) listeners.push_back(entry.second);
    for (const auto& listener : listeners) listener();
}

QWidget* LModalGate::Current() const {
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        if (!it->isNull()) return it->data();
    }
    return nullptr;
}

bool LModalGate::Admits(const QWidget* target) const {
    const QWidget* modal = Current();
    if (!modal || !target) return true;
    const QWidget* window = target->window();
    // A panel that works while another window is modal takes its work too.
    if (auto* panel = qobject_cast<const LCocoaPanelImpl*>(window); panel && panel->WorksWhenModal()) return true;
    while (window) {
        if (window == modal) return true;
        const QWidget* next = nullptr;
        if (window->parentWidget()) next = window->parentWidget()->window();
        if (!next && window->windowHandle() && window->windowHandle()->transientParent()) {
            QWindow* parent = window->windowHandle()->transientParent();
            for (QWidget* candidate : QApplication::topLevelWidgets()) {
                if (candidate->windowHandle() == parent) {
                    next = candidate;
                    break;
                }
            }
        }
        window = next;
    }
    return false;
}

int LModalGate::AddReleaseListener(std::function<void()> listener) {
    int token = nextToken_++;
    listeners_[token] = std::move(listener);
    return token;
}

void LModalGate::RemoveReleaseListener(int token) { listeners_.erase(token); }
