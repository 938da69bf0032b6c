#pragma once
// The receiver of a sign-in's redirect: a one-shot HTTP listener on
// 127.0.0.1 with a port the system picks. The service sends the user's
// browser back to its address with the code (or an error) and the sign-in's
// state in the query. Only that redirect is taken: a GET of exactly "/"
// whose "state" is the expected one and which carries a code or an error.
// It is answered with a page that says whether the sign-in succeeded or was
// refused, and the listener closes. Every other request (another path or
// method, no or another state, neither code nor error) gets a 404 and the
// receiver goes on waiting, so no stray local request can end or block a
// sign-in.
//
// It never blocks: Poll accepts and reads only what has already arrived, so
// a window's timer can call it. Requests are bounded (8 KiB, 8 connections at
// once); a connection that sends nothing never holds the others up.

#include <string>
#include <vector>

class LLoopbackRedirect {
public:
    LLoopbackRedirect() = default;
    ~LLoopbackRedirect() { Close(); }
    LLoopbackRedirect(const LLoopbackRedirect&) = delete;
    LLoopbackRedirect& operator=(const LLoopbackRedirect&) = delete;

    // Starts listening for the redirect that carries the state; false when
    // the state is empty or no socket could be opened.
    bool Open(const std::string& expectedState);
    // "http://127.0.0.1:<port>" (empty until open).
    const std::string& RedirectUri() const { return uri_; }
    bool IsOpen() const { return listener_ >= 0; }
    // One pass without waiting: true once the redirect arrived, with its
    // request target ("/?code=..."); the listener is closed then.
    bool Poll(std::string& target);
    // Stops listening and drops every connection.
    void Close();

private:
    struct Pending {
        int fd;
        std::string request;
    };
    // Answers the connection and closes it.
    static void Answer(int fd, int status, const char* body);
    // The page for the request, or null when it is not the redirect.
    const char* PageFor(const std::string& method, const std::string& target) const;

    int listener_ = -1;
    std::string uri_;
    std::string state_;
    std::vector<Pending> pending_;
};
