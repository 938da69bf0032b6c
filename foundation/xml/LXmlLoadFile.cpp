/*
 * Reads a whole XML file into memory and parses it into a tree below the given root. The size is
 * checked against the available memory before the file is opened. The cancel object is polled
 * between the steps, and a cancel seen at the end takes precedence over Done.
 */
#include "foundation/xml/LXmlLoadFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/memory/LSystemMemory.h"
#include "foundation/threads/LWaitable.h"

namespace {

void SetLoadError(char* error, const char* format, const char* path) {
    LShortString text;
    text.Format(format, path);
    // Copies the full kErrorSize bytes whatever the text's length, so the caller's buffer must be
    // at least that large.
    std::memcpy(error, text.text, LXmlParser::kErrorSize);
}

bool Cancelled(LWaitable* cancel) { return cancel && cancel->IsSignalled(); }

}  // namespace

LTaskResult LXmlLoadFile(LXmlElement* root, LWaitable* cancel, const char* path, char* error) {
    struct stat st;
    if (!path || stat(path, &st) != 0) {
        SetLoadError(error, "File does not exist: %s", path ? path : "");
        return LTaskResult::Failed;
    }
    // 0 means the free memory could not be found out: no limit then.
    const std::uint64_t available = LGetAvailableMemory();
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The division comes first so that the product cannot overflow. With 1000 bytes available, a
    // size of 50 passes the first test but fails the second (1000 >= 1000), while 49 is accepted.
    if (available != 0 && (size > available / 20 || 20 * size >= available)) {
        SetLoadError(error, "Not enough memory available to load %s", path);
        return LTaskResult::Failed;
    }
    if (Cancelled(cancel)) return LTaskResult::Cancelled;

    std::string text;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    bool read = fd >= 0 && LReadAll(fd, &text);
    if (fd >= 0) close(fd);
    if (!read) {
        SetLoadError(error, "Cannot open xml file: %s", path);
        return LTaskResult::Failed;
    }
    if (Cancelled(cancel)) return LTaskResult::Cancelled;

    // The reader works on a zero-terminated string, so a zero byte in the file ends the document
    // there; `text` must outlive the parse.
    LXmlParser::Reader reader(text.c_str(), cancel);
    LXmlParser::ParseContent(root, reader);
    std::memcpy(error, reader.error, LXmlParser::kErrorSize);
    // A cancelled parse stops early, so the root may then hold only part of the document.
    return Cancelled(cancel) ? LTaskResult::Cancelled : LTaskResult::Done;
}
