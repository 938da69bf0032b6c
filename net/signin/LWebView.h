#pragma once
// LWebView: what a sign-in window knows of the page the user signs in on.
// The window loads the service's sign-in page, sets the prefix of the address
// the service sends the user back to, and polls for that address, which
// carries the code or the error.
//
// The work is done by a backend. The default one is the user's own web
// browser: the page opens there, and the address given to the service is
// the loopback receiver's (LLoopbackRedirect), so "intercepting" a navigation
// to the prefix is receiving the browser's request for it. Tests install a
// scripted backend.

#include <functional>
#include <memory>

#include "foundation/text/LString.h"

class LWebViewBackend {
public:
    virtual ~LWebViewBackend() = default;
    // Opens the receiver of the redirect that carries the sign-in's state
    // and gives its address; false when there is none.
    virtual bool OpenRedirectReceiver(const char* state, LString* redirectUri) = 0;
    // Shows the page; false when it could not be shown.
    virtual bool LoadURL(const char* url) = 0;
    // The address of the page being shown ("" before any load).
    virtual void GetURL(LString* out) = 0;
    // Navigations to addresses that start with the prefix are intercepted
    // (empty: none).
    virtual void SetMatchString(const char* prefix) = 0;
    // The last intercepted address ("" while there is none).
    virtual void GetInterceptedURL(LString* out) = 0;
};

using LWebViewBackendFactory = std::function<std::unique_ptr<LWebViewBackend>()>;
// Installs the maker of backends (empty: the browser's) and answers the one
// it replaces.
LWebViewBackendFactory LSetWebViewBackendFactory(LWebViewBackendFactory factory);
// The browser backend, whatever is installed.
std::unique_ptr<LWebViewBackend> LMakeBrowserWebViewBackend();

class LWebView {
public:
    // Takes a backend from the installed maker.
    LWebView();
    bool OpenRedirectReceiver(const char* state, LString* redirectUri);
    bool LoadURL(const char* url);
    void GetURL(LString* out);
    void SetMatchString(const char* prefix);
    void GetInterceptedURL(LString* out);
    // Ends the backend (the receiver stops listening); the view then shows
    // and intercepts nothing.
    void Close() { backend_.reset(); }

private:
    std::unique_ptr<LWebViewBackend> backend_;
};
