/*
 * Answers Drive requests from an in-memory list of items. The handler Files recognises a query by
 * its wording, collects the matching items in the order they were added and hands them to Page,
 * which cuts the list and links the pieces by nextPageToken. Tests add items first, run the
 * client, then read Queries and Changes to see what it asked for. Settings and clock are shared by
 * the whole process, so two fakes alive at once would disturb each other.
 */
#pragma once
// What the Google Drive tests share: a fake Drive (API and upload host) and a
// fake token endpoint on loopback TLS, endpoints pointed at them, a fixed
// clock, Google's client id set up and a fresh token stored.
//
// The fake Drive keeps a small tree of items and answers the listing
// queries the client makes by reading them as the service would: the
// folder listing (in pages of pageSize items), the lookup of a file by
// parent and title, the listing of a folder's children (with a property
// filter), the items shared with the user, and the creation of folders.
// Quoted values are read with their backslash escapes, so a name whose
// quote is not escaped does not match.

#include <mutex>
#include <string>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/time/LClock.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/cloud/LGoogleDriveStorage.h"
#include "net/signin/LOAuthTokens.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeDropboxServer.h"

namespace tessary::test {

// Token expiry is set relative to this instant: kDriveNow + 3600 stays 3600 ahead however long a
// test runs, because the clock does not move.
inline constexpr std::int64_t kDriveNow = 1700000000;

// An item has one parent and at most one property. The property and the shared flag are not
// constructor arguments, so they are set on the item before it is passed to Add, which stores its
// own copy.
struct DriveItem {
    DriveItem(std::string id, std::string title, std::string parent, std::string mimeType,
              std::string revision = "rev-1", std::string size = "", std::string shortcutTarget = "",
              std::string shortcutType = "")
        : id(std::move(id)), title(std::move(title)), parent(std::move(parent)), mimeType(std::move(mimeType)),
          revision(std::move(revision)), size(std::move(size)), shortcutTarget(std::move(shortcutTarget)),
          shortcutType(std::move(shortcutType)) {}
    // The parent is an item id, or "root" for the top level, which ItemJson reports differently.
    std::string id, title, parent, mimeType;
    std::string revision;
    std::string size;           // fileSize text ("" for none)
    std::string shortcutTarget;  // targetId of a shortcut
    std::string shortcutType;    // targetMimeType of a shortcut
    std::string propertyKey, propertyValue;
    // Only the sharedWithMe query looks at this flag; a shared item still turns up in listings of
    // its parent.
    bool shared = false;
};

// The percent-decoded text.
inline std::string UrlDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two characters after it is copied as it stands, and so is '+', which does
        // not become a space.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The decoded value of a query parameter of the request target.
inline std::string QueryValue(const std::string& target, const std::string& name) {
    const std::size_t question = target.find('?');
    if (question == std::string::npos) return "";
    // Built by appending: GCC 12 warns wrongly about "&" + a string.
    std::string query = "&";
    // The added '&' lets the first parameter match like the later ones and keeps "q" from matching
    // the end of a longer name.
    query += target.substr(question + 1);
    const std::size_t at = query.find("&" + name + "=");
    if (at == std::string::npos) return "";
    const std::size_t start = at + name.size() + 2;
    // The value is cut out before decoding, so an encoded '&' does not end it: "?q=a%26b&x=1"
    // gives "a&b". For the last parameter find returns npos, and substr then stops at the end of
    // the text.
    return UrlDecoded(query.substr(start, query.find('&', start) - start));
}

// Reads the quoted value that starts at pos ('\'' there), unescaping
// backslashes; pos moves past the closing quote.
inline std::string ReadQuoted(const std::string& text, std::size_t& pos) {
    std::string value;
    // Without an opening quote the result is empty and pos stays put, so the caller's next
    // comparison starts at the same place.
    if (pos >= text.size() || text[pos] != '\'') return value;
    for (++pos; pos < text.size() && text[pos] != '\''; ++pos) {
        // Stepping over the backslash first means an escaped quote is added to the value and does
        // not end it: 'it\'s' reads as it's.
        if (text[pos] == '\\' && pos + 1 < text.size()) ++pos;
        value += text[pos];
    }
    ++pos;
    return value;
}

// Escapes quotes and backslashes only, so the text must hold no control characters.
inline std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

class FakeGoogleDrive {
public:
    FakeDropboxServer api, token;
    ScopedEnv env;
    // Page reads this on each request. It must be positive, or nextPageToken would never move
    // forward; a small value makes the client fetch several pages.
    int pageSize = 100;

    FakeGoogleDrive() {
        env.Set("TESSARY_ENDPOINT_GOOGLE_DRIVE", api.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_GOOGLE_TOKEN", token.HostPort().c_str());
        // The earlier clock is kept so that the destructor can put it back.
        previousClock_ = LSetClock([] { return kDriveNow; });
        SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyGoogleClient, "g-client");
        StoreToken("drive-token", kDriveNow + 3600);
        SettingsWriteEncrypted(kGoogleDriveAuthSection, "RefreshToken", "drive-refresh");
        SaveScopes(kGoogleDriveAuthSection, kGoogleDriveScopes[0]);
        // The route takes both the GET listings and the POST that creates a folder. It captures
        // this, so the object has to stay at its address while the server can call it.
        api.Route("/drive/v2/files", [this](const FakeRequest& request) { return Files(request); });
    }
    ~FakeGoogleDrive() {
        LSetClock(previousClock_);
        // Whole sections are deleted, which also removes values that the client stored during the
        // test.
        SettingsDeleteKey(kSettingsCurrentUser, kGoogleDriveAuthSection);
        SettingsDeleteKey(kSettingsCurrentUser, kCloudKeysSection);
    }

    // The token is stored encrypted but its expiry as plain decimal text, so Stored reads the
    // first back and Plain the second. An expiry before kDriveNow gives a token that is already
    // out of date.
    static void StoreToken(const char* value, std::int64_t expires) {
        SettingsWriteEncrypted(kGoogleDriveAuthSection, "AccessToken", value);
        SettingsWriteStringCurrentUser(kGoogleDriveAuthSection, "AccessTokenExpires",
                                       std::to_string(expires).c_str());
    }
    static std::string Stored(const char* name) {
        LString value;
        SettingsReadEncrypted(kGoogleDriveAuthSection, name, nullptr, &value);
        return value.c_str();
    }
    static std::string Plain(const char* name) {
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser(kGoogleDriveAuthSection, name, "", value);
        return value;
    }

    // The order of the calls is the order of the listings, and so decides which page an item falls
    // on.
    void Add(DriveItem item) {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(item));
    }
    void AddFolder(const std::string& id, const std::string& title, const std::string& parent) {
        Add({id, title, parent, kGoogleFolderType});
    }
    void AddFile(const std::string& id, const std::string& title, const std::string& parent) {
        Add({id, title, parent, "application/zip"});
    }
    // Returns a copy made under the lock, so the caller can go through it while requests still add
    // folders.
    std::vector<DriveItem> Items() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return items_;
    }
    // The decoded "q" of every GET of /drive/v2/files, in order.
    std::vector<std::string> Queries() const {
        std::vector<std::string> queries;
        for (const FakeRequest& request : api.Requests()) {
            // rfind with position 0 tests for a prefix. The '?' in it leaves out requests for a
            // single file, such as /drive/v2/files/abc. A listing read in three pages adds its
            // query three times.
            if (request.method == "GET" && request.target.rfind("/drive/v2/files?", 0) == 0) {
                queries.push_back(QueryValue(request.target, "q"));
            }
        }
        return queries;
    }
    // The requests other than GETs of /drive/v2/files, as "METHOD target".
    std::vector<std::string> Changes() const {
        std::vector<std::string> changes;
        for (const FakeRequest& request : api.Requests()) {
            // A GET of a single file has no '?' right after "files", so it is kept here along with
            // the real changes. Requests to the token host are not included.
            if (request.method == "GET" && request.target.rfind("/drive/v2/files?", 0) == 0) continue;
            changes.push_back(request.method + " " + request.target);
        }
        return changes;
    }

private:
    static std::string ItemJson(const DriveItem& item) {
        std::string json = "{\"id\":" + JsonText(item.id) + ",\"title\":" + JsonText(item.title) +
                           ",\"mimeType\":" + JsonText(item.mimeType) + ",\"headRevisionId\":" +
                           JsonText(item.revision);
        // An item at the top level reports the id "0AReal" with isRoot true, not the alias "root",
        // so a client has to recognise the root by the flag. Queries are still matched against the
        // stored "root".
        json += item.parent == "root" ? ",\"parents\":[{\"id\":\"0AReal\",\"isRoot\":true}]"
                                      : ",\"parents\":[{\"id\":" + JsonText(item.parent) + ",\"isRoot\":false}]";
        // Empty fields are left out of the reply, not sent as empty strings.
        if (!item.size.empty()) json += ",\"fileSize\":" + JsonText(item.size);
        if (item.mimeType == kGoogleShortcutType) {
            json += ",\"shortcutDetails\":{\"targetId\":" + JsonText(item.shortcutTarget);
            if (!item.shortcutType.empty()) json += ",\"targetMimeType\":" + JsonText(item.shortcutType);
            json += "}";
        }
        return json + "}";
    }

    HttpReply Page(const std::vector<DriveItem>& matches, const std::string& pageToken) {
        // The page token is the index of the first item to send. With five matches and a pageSize
        // of 2 the pages start at 0, 2 and 4, and the last has no token because 4 + 2 is not below
        // 5. Items are only ever appended, so an index stays valid between two requests.
        const std::size_t start = pageToken.empty() ? 0 : std::stoul(pageToken);
        std::string json = "{\"items\":[";
        for (std::size_t i = start; i < matches.size() && i < start + static_cast<std::size_t>(pageSize); ++i) {
            if (i > start) json += ",";
            json += ItemJson(matches[i]);
        }
        json += "]";
        if (start + static_cast<std::size_t>(pageSize) < matches.size()) {
            json += ",\"nextPageToken\":\"" + std::to_string(start + static_cast<std::size_t>(pageSize)) + "\"";
        }
        return JsonReply(200, json + "}");
    }

    HttpReply Files(const FakeRequest& request) {
        // Held for the whole request, which is why Page and ItemJson take no lock. Calling Add or
        // Items from here would deadlock, as std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        if (request.method == "POST") {
            // A new folder: {"title":..,"parents":[{"id":..}],"mimeType":..}
            auto member = [&](const std::string& name) {
                // Finds the first "name":" in the body, written without spaces, and reads up to
                // the next quote without unescaping. The 4 covers the quote before the name and
                // the three characters after it. "id" yields the parent's id, as the body carries
                // no other.
                std::size_t at = request.body.find("\"" + name + "\":\"");
                if (at == std::string::npos) return std::string();
                at += name.size() + 4;
                return request.body.substr(at, request.body.find('"', at) - at);
            };
            // The number of items makes the id unique because none is ever removed: with two items
            // present the folder becomes "new-2".
            DriveItem folder {"new-" + std::to_string(items_.size()), member("title"), member("id"),
                              member("mimeType")};
            items_.push_back(folder);
            return JsonReply(200, ItemJson(folder));
        }
        const std::string q = QueryValue(request.target, "q");
        const std::string pageToken = QueryValue(request.target, "pageToken");
        std::vector<DriveItem> matches;
        // Only the start of the query is compared. Folders and shortcuts are returned from the
        // whole tree, whatever their parent.
        if (q.rfind("(mimeType='application/vnd.google-apps.folder' or", 0) == 0) {
            for (const DriveItem& item : items_) {
                if (item.mimeType == kGoogleFolderType || item.mimeType == kGoogleShortcutType) matches.push_back(item);
            }
            return Page(matches, pageToken);
        }
        if (q.rfind("sharedWithMe and trashed=false", 0) == 0) {
            for (const DriveItem& item : items_) {
                if (item.shared) matches.push_back(item);
            }
            return Page(matches, pageToken);
        }
        // The remaining forms open with a quoted parent id. ReadQuoted moves pos past it, and each
        // comparison then continues from there.
        std::size_t pos = 0;
        const std::string parent = ReadQuoted(q, pos);
        if (q.compare(pos, 22, " in parents and title=") == 0) {
            pos += 22;
            const std::string title = ReadQuoted(q, pos);
            // The rest must match to the letter, so a client that forgets to exclude folders or
            // trashed items gets a 400 and not a plausible answer.
            if (q.substr(pos) != " and mimeType!='application/vnd.google-apps.folder' and trashed=false") {
                return JsonReply(400, "{\"error\":\"bad query\"}");
            }
            for (const DriveItem& item : items_) {
                if (item.parent == parent && item.title == title && item.mimeType != kGoogleFolderType) {
                    matches.push_back(item);
                }
            }
            return Page(matches, pageToken);
        }
        if (q.compare(pos, 29, " in parents and trashed=false") == 0) {
            pos += 29;
            std::string key, value;
            // The property filter is optional; without it key stays empty and each child of the
            // parent matches.
            if (q.compare(pos, 26, " and properties has { key=") == 0) {
                pos += 26;
                key = ReadQuoted(q, pos);
                pos += 11;  // " and value="
                value = ReadQuoted(q, pos);
            }
            for (const DriveItem& item : items_) {
                if (item.parent != parent) continue;
                if (!key.empty() && (item.propertyKey != key || item.propertyValue != value)) continue;
                matches.push_back(item);
            }
            return Page(matches, pageToken);
        }
        // A query worded in a new way ends here, so a change to the client's queries needs a
        // matching branch above.
        return JsonReply(400, "{\"error\":\"unknown query\"}");
    }

    // Guards items_ between the test's calls and the request handler; mutable so that the const
    // Items can lock it.
    mutable std::mutex mutex_;
    std::vector<DriveItem> items_;
    std::function<std::int64_t()> previousClock_;
};

}  // namespace tessary::test
