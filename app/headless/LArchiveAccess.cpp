/*
 * Makes archive objects for paths and opens them for work that runs without questions.
 * LMakeArchiveFor picks the class by extension, LReadArchiveContents lists the contents and may
 * swap in the other of the zip and 7z readers, and OpenForWork joins both with the password
 * checks. The two public open functions differ only in whether a failed listing ends the work or
 * is reported beside the archive.
 */
#include "app/headless/LArchiveAccess.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"

std::unique_ptr<LArchiveBase> LMakeArchiveFor(const char* path, void* ownerView, LShortString& reason) {
    LShortString extension;
    PathGetExtension(extension, path);
    std::unique_ptr<LArchiveBase> made(CreateArchiveForExtension(extension.c_str(), path));
    // The factory's object may be unusable; its own errorText then becomes the reason, and the
    // object is freed on return.
    if (!made->ready) {
        reason = made->errorText;
        return nullptr;
    }
    made->owner = ownerView;
    if (!made->SetArchivePath(path)) {
        reason.Set("The archive's path is too long.");
        return nullptr;
    }
    // The file may not exist yet, as for a new archive, so its time is read only when there is
    // one.
    if (LFileExists(path)) made->RefreshModificationTime();
    return made;
}

LArchiveResult LReadArchiveContents(std::unique_ptr<LArchiveBase>& archive, const char* path, void* ownerView) {
    const LArchiveResult result = archive->ReadContents(path, ownerView);
    if (result != LArchiveResult::Failed) return result;
    LShortString extension;
    PathGetExtension(extension, path);
    // Only these two extensions get a second try: a 7z file named "a.zip" fails in the first
    // reader and is then read by the other.
    if (strcasecmp(extension.c_str(), ".zip") != 0 && strcasecmp(extension.c_str(), ".7z") != 0) return result;
    const char* className = archive->GetClassName();
    // The class decides which reader is the other one, not the extension, so the second try never
    // repeats the first.
    const bool sevenZip = className != nullptr && std::strcmp(className, "L7ZipArchive") == 0;
    std::unique_ptr<LArchiveBase> other(CreateArchiveForExtension(sevenZip ? ".zip" : ".7z", path));
    if (!other->ready || !other->SetArchivePath(path)) return result;
    other->owner = ownerView;
    // The password state moves along, so the second reader starts with what the first one had.
    other->password = archive->password;
    other->hasPassword = archive->hasPassword;
    const LArchiveResult second = other->ReadContents(path, ownerView);
    // The swap destroys the first object, so callers must not keep pointers into it across this
    // call. After a failed or cancelled second try the first object stays, with its own errorText.
    if (second == LArchiveResult::Done) archive = std::move(other);
    return second == LArchiveResult::Done || second == LArchiveResult::Cancelled ? second : result;
}

namespace {

// The open of LOpenArchiveForWork; with damage, a listing that fails hands
// the archive back with the listing's reason there.
std::unique_ptr<LArchiveBase> OpenForWork(const char* path, const char* password, std::string& reason,
                                          std::string* damage) {
    LShortString made;
    std::unique_ptr<LArchiveBase> archive = LMakeArchiveFor(path, nullptr, made);
    // Each refusal goes through here, so the reason reaches both the caller and stderr.
    auto fail = [&](const std::string& text) {
        reason = text;
        if (!reason.empty()) std::fprintf(stderr, "%s\n", reason.c_str());
        return nullptr;
    };
    if (!archive) return fail(made.c_str());
    if (!LFileExists(path)) {
        return fail(std::string("The archive is missing at the following location: \"") + path + "\".");
    }
    // An empty password counts as none given.
    const bool given = password != nullptr && password[0] != 0;
    if (given) {
        archive->password.Set(password);
        archive->hasPassword = archive->IsPasswordProtected(path);
    }
    // Nobody is asked: a password that does not open the contents is the
    // end of the work.
    if (archive->IsPasswordProtected(path) && (!given || !archive->CheckStoredPassword())) {
        return fail(given ? "The password is not the archive's." : "The archive needs a password (-p).");
    }
    const LArchiveResult result = LReadArchiveContents(archive, path, nullptr);
    if (result == LArchiveResult::Cancelled) return fail("Open Archive was canceled.");
    // Cancelling has already returned above, so only a failed listing gets here. damage always
    // receives some text, which lets the caller tell this archive from a fully listed one. The
    // password check after the listing is skipped.
    if (result != LArchiveResult::Done && damage != nullptr) {
        damage->assign(!archive->errorText.IsEmpty() ? archive->errorText.c_str()
                                                     : "The archive could not be read: it may be damaged or of "
                                                       "another type.");
        return archive;
    }
    if (result != LArchiveResult::Done) {
        return fail(!archive->errorText.IsEmpty() ? archive->errorText.c_str()
                                                  : "The archive could not be read: it may be damaged or of another "
                                                    "type.");
    }
    // Encrypted entries show up in the listing: the password given must be
    // theirs.
    if (archive->hasPassword) {
        if (!given) return fail("The archive needs a password (-p).");
        // The listing may have replaced the object or found encrypted entries, so the password is
        // checked again on the current archive before it is stored there.
        if (!archive->CheckPassword(password)) return fail("The password is not the archive's.");
        archive->password.Set(password);
    }
    return archive;
}

}  // namespace

std::unique_ptr<LArchiveBase> LOpenArchiveForWork(const char* path, const char* password, std::string& reason) {
    return OpenForWork(path, password, reason, nullptr);
}

std::unique_ptr<LArchiveBase> LOpenArchiveForExtraction(const char* path, const char* password, std::string& reason,
                                                        std::string& damage) {
    // Cleared first, so a text found there afterwards comes from this call and means the listing
    // failed.
    damage.clear();
    return OpenForWork(path, password, reason, &damage);
}
