/*
 * Collects referral data in the background and keeps it in the settings. Run takes its steps in a
 * fixed order: the shipped referral id, the installation id, the resource copy and last the server
 * request, which carries the installation id. An empty setting marks work still to be done, so an
 * existing "IID" is not made anew and existing "RefData" is not asked for again.
 * DownloadReferralData builds the request and passes the answer to StoreReferralReply, which picks
 * out the values.
 */
#include "services/LFirstRunThread.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/files/LBundle.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SharedSettings.h"
#include "foundation/text/LCsvReader.h"
#include "foundation/text/LString.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpSimple.h"
#include "services/LInstallId.h"

namespace {

// 0 stands for a path that is null or cannot be read; the download search takes it as not found.
std::int64_t ModificationTime(const char* path) {
    struct stat info {};
    return path != nullptr && stat(path, &info) == 0 ? static_cast<std::int64_t>(info.st_mtime) : 0;
}

}  // namespace

void StoreReferralId() {
    LShortString resources, path, id;
    if (LGetResourcesPath(resources)) path.Format("%s/resources/ref.txt", resources.c_str());
    // An empty path means that the resources were not found; the id then stays empty, as it does
    // when the file cannot be opened.
    if (FILE* file = path.IsEmpty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        char line[kLShortStringSize] = {};
        std::size_t length = 0;
        int c;
        // Stops at a carriage return or a line feed, so neither kind of line end gets into the id.
        // The last byte of the zeroed buffer is left as the terminator.
        while (length < sizeof line - 1 && (c = std::fgetc(file)) != EOF && c != '\r' && c != '\n') {
            line[length++] = static_cast<char>(c);
        }
        std::fclose(file);
        id.Set(line);
    }
    // Written even without a file: an empty id then replaces one stored earlier.
    SettingsWriteStringCurrentUser("Software", "Ref", id.c_str());
    SharedSettingsSetValue("Software", "Ref", id.c_str());
}

void CopyInstallResources() {
    LShortString resources, shared;
    if (!LGetResourcesPath(resources)) return;
    const std::string source = std::string(resources.c_str()) + "/install";
    struct stat info {};
    // A plain file of that name is passed over as well; only a folder is copied.
    if (stat(source.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    if (!GetSharedFolder(shared)) return;
    // The shared folder stays private to the user: its files keep the
    // user's file-creation mask rather than being opened to everyone.
    LCopyFolderTree(source.c_str(), shared.c_str());
}

bool StoreReferralReply(const char* reply) {
    // The byte at offset 7 is the minor version and may be anything: "HTTP/1.0 200" and "HTTP/1.1
    // 200" both pass, as " 200" begins at offset 8.
    if (reply == nullptr || std::strncmp(reply, "HTTP/1.", 7) != 0 || std::strncmp(reply + 8, " 200", 4) != 0) {
        return false;
    }
    const char* body = std::strstr(reply, "\r\n\r\n");
    // Without an empty line after the headers the whole reply is searched.
    body = body ? body + 4 : reply;
    if (const char* data = std::strstr(body, "refdata=")) {
        LString decoded;
        // 8 is the length of "refdata="; the value runs up to the next "&" and is decoded before
        // it is stored.
        LUrlDecodeUntil(&decoded, data + 8, '&');
        SettingsWriteStringCurrentUser("Software", "RefData", decoded.c_str());
    }
    if (const char* country = std::strstr(body, "country=")) {
        const char* start = country + 8;
        const char* end = std::strchr(start, '&');
        std::string text(start, end ? static_cast<std::size_t>(end - start) : std::strlen(start));
        // At most 259 bytes are kept, and an empty value leaves the stored country untouched.
        if (text.size() > 259) text.resize(259);
        if (!text.empty()) SettingsWriteStringCurrentUser("Software", "InstCountry", text.c_str());
    }
    return true;
}

LTaskResult DownloadReferralData(LWaitable& observer) {
    LShortString host;
    // No referral server configured: nothing is asked.
    if (!LEndpointTable::Get(kEndpointReferral, host)) return LTaskResult::Failed;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // The installer download is looked for in the desktop's downloads folder.
    LShortString downloads, executable;
    GetDownloadsFolder(downloads);
    LGetExecutablePath(executable);
    const std::int64_t programTime = ModificationTime(executable.c_str());
    std::string downloadName, age;
    LCsvReader names(kInstallerDownloadNames);
    // The order of the names decides, not the age of the files: the first name with a suitable
    // file ends the search.
    while (!downloads.IsEmpty() && names.NextField()) {
        const std::string name = names.field.c_str();
        const std::string path = std::string(downloads.c_str()) + "/" + name;
        const std::int64_t time = ModificationTime(path.c_str());
        // A file no newer than the program is taken for a leftover and passed over.
        if (time != 0 && time > programTime) {
            downloadName = name;
            // The age is in seconds: a file changed at 400 gives "&age=600" when now is 1000.
            age = "&age=" + std::to_string(static_cast<std::int32_t>(now - time));
            break;
        }
    }
    LString encoded;
    for (unsigned char c : downloadName) {
        // The length is tested before a character is added, so an escape is not cut in the middle
        // and the last one may reach past 259.
        if (encoded.view().size() >= 259) break;
        LUrlEncodeChar(&encoded, c);
    }
    char iid[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "IID", "", iid);
    LString query;
    // age is either empty or brings its own "&", which is why no separator stands before the last
    // %s.
    query.Format("software=Tessary&lang=EN&platform=Linux&download=%s&iid=%s%s", encoded.c_str(), iid, age.c_str());
    const std::optional<std::string> url = LEndpointUrl(kEndpointReferral, "/cgi-bin/getrefdata.exe", query.c_str());
    if (!url) return LTaskResult::Failed;
    char reply[4096] = {};
    const LTaskResult result = LHttpsGetSimple(observer, url->c_str(), reply, sizeof reply, 20000);
    // Passed on unchanged, so a cancelled request stays distinct from a failed one.
    if (result != LTaskResult::Done) return result;
    return StoreReferralReply(reply) ? LTaskResult::Done : LTaskResult::Failed;
}

void LFirstRunThread::Run() {
    StoreReferralId();
    // The installation id is made once, before anything could send it.
    char iid[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "IID", "", iid);
    if (iid[0] == 0) CreateInstallId();
    CopyInstallResources();
    char refData[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "RefData", "", refData);
    // A request that brought no data is repeated the next time the thread runs, because the
    // setting is still empty.
    if (refData[0] == 0) DownloadReferralData(*this);
}
