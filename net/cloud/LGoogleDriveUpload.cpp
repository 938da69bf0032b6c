// The Google Drive upload: the metadata and the file's bytes in one
// multipart/related request, streamed over a TLS connection of its own so
// that a file of any size goes up in pieces with progress and cancel.

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LFolders.h"
#include "foundation/json/LJsonValue.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "net/cloud/LGoogleDriveStorage.h"
#include "net/connection/LNetConnection.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpReply.h"
#include "net/http/LNetStream.h"

namespace {

constexpr std::int64_t kSendTimeoutMs = 20000;
// This limit holds for one piece, not for the whole file, so a larger file gets more time in all.
constexpr std::int64_t kPieceTimeoutMs = 47768;
constexpr std::int64_t kReplyTimeoutMs = 60000;
constexpr std::size_t kPieceSize = 32768;

// Goes by the local file's extension, ignoring case, so "PHOTO.JPG" gives image/jpeg. A dot before
// the last slash belongs to a folder: "/home/a.b/file" has no extension and gets
// application/octet-stream, as does an extension missing from the table.
const char* ContentTypeOf(const char* path) {
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (dot == nullptr || (slash != nullptr && dot < slash)) return "application/octet-stream";
    static const struct {
        const char* extension;
        const char* type;
    } kTypes[] = {{".zip", "application/zip"}, {".bkz", "application/zip"}, {".bmp", "image/bmp"},
                  {".gif", "image/gif"},       {".jpg", "image/jpeg"},      {".png", "image/png"},
                  {".tiff", "image/tiff"}};
    for (const auto& entry : kTypes) {
        if (strcasecmp(dot, entry.extension) == 0) return entry.type;
    }
    return "application/octet-stream";
}

// A bearer token goes into a header line as it is: it must not hold a byte
// that could end the line.
bool IsHeaderSafe(const LString& text) {
    // Runs to the stored length, not to a terminating zero, so a zero byte inside the token is
    // refused as well.
    for (std::uint64_t i = 0; i < text.length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text.c_str()[i]);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Closes the descriptor on every return from Upload, which also ends the lock on it. It must not
// be copied, or both copies would close the same number.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

// Works in a fixed order: token, folder and file ids, local file, connection, request, reply. The
// first step that is not Done ends the upload, except a failed search for an existing file.
// linkOut is written only on success, and the revision argument is ignored.
LTaskResult LGoogleDriveStorage::Upload(LWaitable& observer, const char* remotePath, const char* localPath,
                                        char* linkOut, bool overwrite, const char*) {
    observer.SetStatusText("Uploading file to Google Drive", 0);
    if (localPath == nullptr || !LFileExists(localPath)) return LTaskResult::Failed;
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    LProgressRangeObserver tokenPart(&observer, 0.0, 0.02);
    LTaskResult result = EnsureAccessToken(tokenPart, 0);
    if (result != LTaskResult::Done) return result;
    // Read after EnsureAccessToken, because a refresh replaces the stored token.
    LString token;
    SettingsReadEncrypted(kGoogleDriveAuthSection, "AccessToken", nullptr, &token);
    if (token.IsEmpty() || !IsHeaderSafe(token)) return LTaskResult::Failed;

    const std::string name = LGoogleDriveNamePart(remotePath);
    LShortString folderId;
    LProgressRangeObserver resolving(&observer, 0.02, 0.03);
    // For "a/b/c.zip" the folder part is "a/b" and the name "c.zip"; a bare "c.zip" gives "", the
    // root.
    result = ResolveFolderPath(resolving, LGoogleDriveFolderPart(remotePath).c_str(), folderId, true);
    if (result != LTaskResult::Done) return result;
    LShortString fileId;
    if (overwrite) {
        LShortString revision;
        LProgressRangeObserver finding(&observer, 0.03, 0.05);
        result = FindFile(finding, remotePath, fileId, revision);
        if (result == LTaskResult::Cancelled) return result;
        // The empty id later selects POST and a new file; only a found id leads to PUT.
        if (result != LTaskResult::Done) fileId.Set("");
    }

    // The size is taken from the open file, so the bytes sent are the bytes
    // counted in the head.
    Descriptor file;
    file.fd = open(localPath, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // The order matters: the lock and fstat need a valid descriptor. The shared lock admits other
    // readers but holds off a program asking for an exclusive flock until Upload returns. Only a
    // regular file's st_size counts the bytes to send.
    if (file.fd < 0 || FlockWithRetry(file.fd, LOCK_SH, 1000) != 0 || fstat(file.fd, &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        return LTaskResult::Failed;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);

    LShortString hostPort, host;
    if (!LEndpointTable::Get(kEndpointGoogleDrive, hostPort)) return LTaskResult::Failed;
    const int port = SplitHostPort(hostPort.c_str(), host, 443);
    if (port <= 0) return LTaskResult::Failed;
    LNetConnection connection;
    {
        LProgressRangeObserver connecting(&observer, 0.05, 0.1);
        LHostAddresses addresses;
        ResolveHost(addresses, host.c_str());
        addresses.port = static_cast<std::uint16_t>(port);
        result = ConnectWithTimeout(connecting, connection, host.c_str(), addresses, 20000);
        if (result != LTaskResult::Done) return result;
        // TLS must be up before the head is sent, since the head carries the bearer token.
        result = StartTls(connecting, connection, -1);
        if (result != LTaskResult::Done) return result;
    }

    const std::string boundary = kGoogleDriveBoundary;
    // Holds the whole JSON part and the head of the second part, up to the blank line that the
    // file's bytes follow directly. The title comes from the remote path, the content type from
    // the local one.
    const std::string prefix = "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" +
                               LGoogleDriveFileMetadata(name.c_str(), folderId.c_str()) + "\r\n\r\n--" + boundary +
                               "\r\nContent-Type: " + ContentTypeOf(localPath) + "\r\n\r\n";
    const std::string closing = "\r\n--" + boundary + "--";
    const bool replace = !fileId.IsEmpty();
    // Content-Length counts only the body: prefix, file and closing. closing is 42 bytes (2 + 2 +
    // 36 + 2), so a 1,000-byte file with a 400-byte prefix declares 1,442. Anything else sent in
    // the body must enter this sum.
    const std::string head =
        std::string(replace ? "PUT" : "POST") + " /upload/drive/v2/files" +
        (replace ? "/" + LGoogleDriveEncoded(fileId.c_str()) : std::string()) +
        "?uploadType=multipart&supportsAllDrives=true HTTP/1.1\r\nHost: " + hostPort.c_str() +
        "\r\nAuthorization: Bearer " + token.c_str() + "\r\nContent-Type: multipart/related; boundary=\"" + boundary +
        "\"\r\nContent-Length: " + std::to_string(size + prefix.size() + closing.size()) + "\r\n\r\n";

    observer.SetStatusText("Sending Request...", 1);
    {
        LProgressRangeObserver sending(&observer, 0.1, 0.05);
        result = SocketSendAll(sending, connection, head.data(), head.size(), kSendTimeoutMs);
        if (result != LTaskResult::Done) return result;
    }
    {
        LProgressRangeObserver sending(&observer, 0.15, 0.05);
        result = SocketSendAll(sending, connection, prefix.data(), prefix.size(), kSendTimeoutMs);
        if (result != LTaskResult::Done) return result;
    }

    LProgressRangeObserver content(&observer, 0.2, 0.7);
    std::string piece(kPieceSize, '\0');
    // A file of 80,000 bytes goes out as 32,768, 32,768 and 14,464 bytes, starting at 0, 0.4096
    // and 0.8192 of the content range. An empty file skips the loop, so nothing is divided by a
    // zero size and closing follows prefix directly.
    for (std::uint64_t sent = 0; sent < size;) {
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size - sent));
        // A file that became shorter after fstat fails here, as the announced length can no longer
        // be met.
        if (!LReadExact(file.fd, piece.data(), n)) return LTaskResult::Failed;
        const double share = static_cast<double>(n) / static_cast<double>(size);
        LProgressRangeObserver pieceRange(&content, static_cast<double>(sent) / static_cast<double>(size), share);
        result = SocketSendAll(pieceRange, connection, piece.data(), n, kPieceTimeoutMs);
        if (result != LTaskResult::Done) return result;
        sent += n;
        content.SetProgress(static_cast<double>(sent) / static_cast<double>(size));
        LString text;
        // Up to 65,536 bytes the text has no counts; the 80,000-byte file shows "32 of 78 KB"
        // after its first piece, both divisions rounding down.
        if (size < 65537) {
            text = "Uploading file...";
        } else {
            text.Format("Uploading file... [%llu of %llu KB]", static_cast<unsigned long long>(sent / 1024),
                        static_cast<unsigned long long>(size / 1024));
        }
        observer.SetStatusText(text.c_str(), 1);
    }
    {
        LProgressRangeObserver sending(&observer, 0.9, 0.05);
        result = SocketSendAll(sending, connection, closing.data(), closing.size(), kSendTimeoutMs);
        if (result != LTaskResult::Done) return result;
    }

    LProgressRangeObserver reading(&observer, 0.95, 0.04);
    LNetStream stream(connection);
    LHttpReplyHead reply;
    result = LHttpReadStatusLine(reading, stream, reply, kSendTimeoutMs);
    if (result != LTaskResult::Done) return result;
    if (reply.status < 200 || reply.status > 299) return LTaskResult::Failed;
    result = LHttpReadHeaders(reading, stream, reply, kReplyTimeoutMs);
    if (result != LTaskResult::Done) return result;
    std::string body;
    result = LHttpReadBody(reading, stream, reply, LHttpMemorySink(body), 16384, kReplyTimeoutMs);
    if (result != LTaskResult::Done) return result;
    connection.Close();

    LJsonValue root;
    LJsonCursor cursor;
    if (ParseJson(cursor, &observer, &root, body.c_str()) != LJsonParseResult::Done) return LTaskResult::Failed;
    // The web link is the service's word that it stored the file.
    const char* link = LJsonStringMember(root, "alternateLink");
    if (link == nullptr) return LTaskResult::Failed;
    if (linkOut != nullptr) {
        // The caller's buffer holds 260 bytes, so the text copied is the LShortString's, not the
        // raw link; the added 1 takes the terminating zero along.
        LShortString cut(link);
        std::memcpy(linkOut, cut.c_str(), std::strlen(cut.c_str()) + 1);
    }
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}
