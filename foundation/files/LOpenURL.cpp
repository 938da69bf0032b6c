#include "foundation/files/LOpenURL.h"

#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>

#include "foundation/files/LPath.h"
#include "foundation/process/LShellCommandJob.h"

namespace {

constexpr std::size_t kUrlBufferSize = 8194;
// xdg-open hands the target to the desktop and ends. One that runs the
// browser itself (through $BROWSER) is still running after this long: the
// page is open, and the browser goes on after this program ends.
constexpr int kOpenerAnswerMs = 5000;

std::mutex g_openerLock;
LUrlOpener g_opener;

bool DefaultOpener(const char* target, bool) {
    LToolCommand command{"xdg-open", target};
    int exitCode = -1;
    bool running = false;
    if (!LStartCommandAndWaitAWhile(command, kOpenerAnswerMs, &exitCode, &running)) return false;
    return running || exitCode == 0;
}

bool Open(const char* target, bool isFile) {
    LUrlOpener opener;
    {
        std::lock_guard<std::mutex> hold(g_openerLock);
        opener = g_opener;
    }
    return opener ? opener(target, isFile) : DefaultOpener(target, isFile);
}

}  // namespace

LUrlOpener LSetUrlOpener(LUrlOpener opener) {
    std::lock_guard<std::mutex> hold(g_openerLock);
    LUrlOpener previous = std::move(g_opener);
    g_opener = std::move(opener);
    return previous;
}

bool OpenURL(const char* text) {
    if (!text || !*text) return false;
    if (std::strncmp(text, "file://", 7) == 0) return text[7] && Open(text + 7, true);
    if (text[0] == '/') return Open(text, true);
    if (std::strstr(text, "://")) return std::strlen(text) < kUrlBufferSize && Open(text, false);
    std::string url = std::string("http://") + text;
    return url.size() < kUrlBufferSize && Open(url.c_str(), false);
}

bool LOpenContainingFolder(const char* path) {
    if (!path || path[0] != '/') return false;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return OpenURL(path);
    LShortString folder;
    if (!PathGetFolder(folder, path) || folder.IsEmpty()) return false;
    return OpenURL(folder.text);
}
