#pragma once
// The receiver of a sign-in's redirect: a one-shot HTTP listener on
// 127.0.0.1 with a port the system picks. The service sends the user's
// browser back to its address with the code (or an error) in the query; the
// first request for "/" is taken, answered with a page that tells the user
// to return to the program, and the listener closes.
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

    // Starts listening; false when no socket could be opened.
    bool Open();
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

    int listener_ = -1;
    std::string uri_;
    std::vector<Pending> pending_;
};
