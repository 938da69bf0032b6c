#pragma once
// A piece of a test run in a child process made by fork: the child runs the
// work, may write text to the test through a pipe, and ends with _exit (its
// own test state and leak report never reach the test). The test can kill it
// at any point, then reap it.

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tessary::test {

struct ChildEnd {
    bool exited = false;  // by _exit; false when a signal ended it
    int exitCode = -1;
    int signal = 0;
    std::string output;  // everything the child wrote
};

class ForkedChild {
public:
    // work gets the descriptor to write to; what it returns is the exit code.
    explicit ForkedChild(const std::function<int(int output)>& work) {
        int channel[2];
        if (pipe(channel) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(channel[0]);
            _exit(work(channel[1]));
        }
        close(channel[1]);
        output_ = channel[0];
        if (pid_ < 0) Close();
    }
    ~ForkedChild() {
        if (pid_ > 0) {
            Kill();
            Reap();
        }
        Close();
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    pid_t pid() const { return pid_; }
    void Kill() const {
        if (pid_ > 0) kill(pid_, SIGKILL);
    }
    // Reads one byte the child wrote; false once it closed its end.
    bool ReadByte() {
        char c;
        while (output_ >= 0) {
            const ssize_t got = read(output_, &c, 1);
            if (got == 1) {
                end_.output += c;
                return true;
            }
            if (got == 0 || errno != EINTR) break;
        }
        return false;
    }
    // Reads the rest of what the child writes, then waits for it to end.
    ChildEnd Reap() {
        while (ReadByte()) {
        }
        Close();
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
            end_.exited = WIFEXITED(status);
            end_.exitCode = end_.exited ? WEXITSTATUS(status) : -1;
            end_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        pid_ = -1;
        return end_;
    }

    // Writes all of text to a descriptor (in the child).
    static void WriteAll(int fd, const std::string& text) {
        const char* at = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = write(fd, at, left);
            if (written <= 0) return;
            at += written;
            left -= static_cast<std::size_t>(written);
        }
    }

private:
    void Close() {
        if (output_ >= 0) close(output_);
        output_ = -1;
    }
    pid_t pid_ = -1;
    int output_ = -1;
    ChildEnd end_;
};

}  // namespace tessary::test
