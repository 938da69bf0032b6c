/*
 * Gives a sign-in window its page through a replaceable backend, by default the user's browser
 * together with a loopback receiver. The window opens the receiver, sets the prefix, loads the
 * page and then keeps asking for the intercepted address; each such call polls the receiver once.
 */
#include "net/signin/LWebView.h"

#include <string>

#include "foundation/files/LOpenURL.h"
#include "net/signin/LLoopbackRedirect.h"

namespace {

LWebViewBackendFactory& Factory() {
    static LWebViewBackendFactory factory;
    return factory;
}

class BrowserBackend final : public LWebViewBackend {
public:
    bool OpenRedirectReceiver(const char* state, LString* redirectUri) override {
        if (!receiver_.Open(state ? state : "")) return false;
        *redirectUri = receiver_.RedirectUri().c_str();
        return true;
    }
    bool LoadURL(const char* url) override {
        loaded_ = url ? url : "";
        return OpenURL(loaded_.c_str());
    }
    // Once a redirect was taken, its address replaces the loaded one.
    void GetURL(LString* out) override {
        *out = intercepted_.empty() ? loaded_.c_str() : intercepted_.c_str();
    }
    void SetMatchString(const char* prefix) override { prefix_ = prefix ? prefix : ""; }
    void GetInterceptedURL(LString* out) override {
        std::string target;
        if (receiver_.Poll(target)) {
            std::string url = receiver_.RedirectUri() + target;
            // The receiver delivers a redirect once and then closes, so one that arrives while no
            // prefix is set is lost; SetMatchString has to come before the polling.
            if (!prefix_.empty() && url.rfind(prefix_, 0) == 0) intercepted_ = url;
        }
        *out = intercepted_.c_str();
    }

private:
    LLoopbackRedirect receiver_;
    std::string loaded_, prefix_, intercepted_;
};

}  // namespace

LWebViewBackendFactory LSetWebViewBackendFactory(LWebViewBackendFactory factory) {
    LWebViewBackendFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<LWebViewBackend> LMakeBrowserWebViewBackend() { return std::make_unique<BrowserBackend>(); }

LWebView::LWebView() : backend_(Factory() ? Factory()() : LMakeBrowserWebViewBackend()) {
    // Reached when an installed maker returns null; the browser steps in.
    if (!backend_) backend_ = LMakeBrowserWebViewBackend();
}

bool LWebView::OpenRedirectReceiver(const char* state, LString* redirectUri) {
    return backend_ && backend_->OpenRedirectReceiver(state, redirectUri);
}

bool LWebView::LoadURL(const char* url) { return backend_ && backend_->LoadURL(url); }

void LWebView::GetURL(LString* out) {
    // Emptied first, so that after Close the caller reads "" and not an earlier address.
    out->Empty();
    if (backend_) backend_->GetURL(out);
}

void LWebView::SetMatchString(const char* prefix) {
    if (backend_) backend_->SetMatchString(prefix);
}

void LWebView::GetInterceptedURL(LString* out) {
    out->Empty();
    if (backend_) backend_->GetInterceptedURL(out);
}
