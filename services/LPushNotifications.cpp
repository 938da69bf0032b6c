/*
 * Fetches a list of notifications at intervals, picks the first whose conditions hold and has it
 * shown in a bar of the window. The worker thread in Run stores the pick as the current
 * notification under a lock and then posts a command. OnCommand shows it, and the bar's buttons
 * come back as further commands. Their outcome is written to the settings under the notification's
 * id, where ShouldShow reads it in later checks.
 */
#include "services/LPushNotifications.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LSystemVersion.h"
#include "foundation/time/LClock.h"
#include "foundation/time/LDateTime.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpDownload.h"
#include "services/LProductQuery.h"
#include "ui/framework/LWindow.h"

namespace {

// 43200 seconds are 12 hours, the time a postponed notification stays hidden. The 604800 seconds
// below are 7 days between two downloads of the list.
constexpr std::int64_t kRemindSeconds = 43200;
constexpr std::int64_t kPollSeconds = 604800;

// Each key here needs its own branch in LParseNotificationLine or the form "btn1..." or "btn2...",
// because the last branch there takes the button number from the fourth character.
const char* const kKnownKeys[] = {"id",       "os",      "osmin",     "osmax",     "appmin",    "appmax",
                                  "svnmin",   "svnmax",  "datemin",   "datemax",   "body",      "btn1act",
                                  "btn1label", "btn1data", "btn2act", "btn2label", "btn2data", "vital"};

std::string Cut(std::string text) {
    if (text.size() > 259) text.resize(259);
    return text;
}

std::string Decode(const std::string& text) {
    LString out;
    LUrlDecodeAppend(&out, text.c_str());
    return out.c_str();
}

int Number(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The position is used as the enum value, so the order of a caller's list must match its enum. An
// unknown word gives -1, which IsValid rejects for the system and RunButton ignores for an action.
int IndexIn(const std::string& value, std::initializer_list<const char*> list) {
    int index = 0;
    for (const char* item : list) {
        if (value == item) return index;
        ++index;
    }
    return -1;
}

// key=value pairs, decoded; the last of a repeated key wins.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find('&', start);
        if (end == std::string::npos) end = line.size();
        const std::string pair = line.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. A
        // piece without "=" is a key with an empty value.
        std::string key = Decode(pair.substr(0, equals));
        std::string value = equals == std::string::npos ? std::string() : Decode(pair.substr(equals + 1));
        if (!key.empty()) {
            auto same = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
            // The repeated key moves to the end: "a=1&b=2&a=3" gives b=2, a=3.
            if (same != pairs.end()) pairs.erase(same);
            pairs.emplace_back(std::move(key), std::move(value));
        }
        start = end + 1;
    }
    return pairs;
}

void ReadButton(LPushNotificationButton& button, const std::string& action, const std::string& label,
                const std::string& data) {
    button.action = IndexIn(action, {"", "webpage", "install", "later"});
    button.label = Cut(label);
    button.data = data;
    // An install button's data is itself a list of pairs, encoded once more in the line:
    // "btn1data=comp%3Dabc%26swift%3D1" arrives here as "comp=abc&swift=1" and sets comp to "abc"
    // and swift to true.
    if (button.action != LPushNotificationButton::kInstall) return;
    for (const auto& [key, value] : Pairs(data)) {
        if (key == "comp") button.comp = Cut(value);
        if (key == "key") button.key = Cut(value);
        if (key == "swift") button.swift = !value.empty() && value[0] == '1';
    }
}

std::string StateSection(const std::string& id) { return "PushNotifications/" + id; }

// Writing one mark deletes the other, so a notification is either viewed or postponed and not
// both.
void WriteState(const std::string& id, const char* name, const char* other, std::int64_t now) {
    const std::string section = StateSection(id);
    // The section is nested one level per id, so its parents are created before the value is
    // written.
    SettingsEnsureParents(kSettingsCurrentUser, (section + "/" + name).c_str());
    SettingsWriteStringCurrentUser(section.c_str(), name, std::to_string(now).c_str());
    SettingsDeleteValue(kSettingsCurrentUser, section.c_str(), other);
}

// A bound is major * 100 + minor: 1015 is 10.15. The comparison is strict, so a system equal to
// the bound passes as minimum and as maximum.
bool Compare(int major, int minor, int bound, bool below) {
    const int boundMajor = bound / 100, boundMinor = bound % 100;
    if (major != boundMajor) return below ? major < boundMajor : major > boundMajor;
    return below ? minor < boundMinor : minor > boundMinor;
}

bool ListPath(LShortString& path) {
    LShortString folder;
    return GetAppSupportFolder(folder) && path.Format("%s/%s", folder.c_str(), kLNotificationListName);
}

}  // namespace

// Answers false only when "vital" names a key that the line contains and this parser does not
// know. With "vital=region", a line with "region=eu" is dropped, while one without a region is
// kept.
bool LParseNotificationLine(const std::string& line, LPushNotificationData& data) {
    data = LPushNotificationData{};
    std::vector<std::string> unknown;
    std::string vital;
    std::string act[2], label[2], buttonData[2];
    for (const auto& [key, value] : Pairs(line)) {
        if (std::find_if(std::begin(kKnownKeys), std::end(kKnownKeys), [&](const char* k) { return key == k; }) ==
            std::end(kKnownKeys)) {
            unknown.push_back(key);
            continue;
        }
        if (key == "id") data.id = Cut(value);
        else if (key == "os") data.os = IndexIn(value, {"", "mac", "win"});
        else if (key == "osmin") data.osmin = Number(value);
        else if (key == "osmax") data.osmax = Number(value);
        else if (key == "appmin") data.appmin = Number(value);
        else if (key == "appmax") data.appmax = Number(value);
        else if (key == "svnmin") data.svnmin = Number(value);
        else if (key == "svnmax") data.svnmax = Number(value);
        else if (key == "datemin") data.datemin = Cut(value);
        else if (key == "datemax") data.datemax = Cut(value);
        else if (key == "body") data.body = Cut(value);
        else if (key == "vital") vital = value;
        else {
            // "btn2label" gives i = 1 and the field "label".
            const int i = key[3] - '1';
            const std::string field = key.substr(4);
            (field == "act" ? act : field == "label" ? label : buttonData)[i] = value;
        }
    }
    // Done after the loop because the keys may come in any order, and the data can be read only
    // once the action is known. The vital names wait for the same reason: an unknown key may
    // follow them.
    for (int i = 0; i < 2; ++i) ReadButton(data.buttons[i], act[i], label[i], buttonData[i]);
    std::size_t start = 0;
    while (start < vital.size()) {
        std::size_t end = vital.find(',', start);
        if (end == std::string::npos) end = vital.size();
        const std::string name = Cut(vital.substr(start, end - start));
        if (name.empty()) break;
        if (std::find(unknown.begin(), unknown.end(), name) != unknown.end()) return false;
        start = end + 1;
    }
    return true;
}

std::vector<LPushNotificationData> LParseNotificationList(const std::string& text) {
    std::vector<LPushNotificationData> list;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // An empty line ends the list, and what follows it is not read.
        if (line.empty()) break;
        LPushNotificationData data;
        if (LParseNotificationLine(line, data)) list.push_back(std::move(data));
        // CR LF and LF CR are one line end.
        if (end < text.size()) {
            const char first = text[end];
            ++end;
            // Only two different characters are joined. Two LF in a row are two line ends, so the
            // next line is empty and parsing stops.
            if (end < text.size() && (text[end] == '\r' || text[end] == '\n') && text[end] != first) ++end;
        }
        start = end;
    }
    return list;
}

bool LPushNotificationData::ShouldShow(std::int64_t now) const {
    const std::string section = StateSection(id);
    if (SettingsReadInt64(section.c_str(), "Viewed", 0) > 0) return false;
    const std::int64_t later = SettingsReadInt64(section.c_str(), "RemindLater", 0);
    // Postponed at 1000000, it stays hidden through 1043199 and may show again from 1043200.
    if (later > 0 && later + kRemindSeconds > now) return false;
    if (os != kOsAny && os != kOsThis) return false;
    int major = 0, minor = 0, patch = 0;
    GetSystemVersion(&major, &minor, &patch);
    // A minimum of 0 and a maximum of INT_MAX mean no limit, here and for the program version and
    // build below.
    if (osmin > 0 && Compare(major, minor, osmin, true)) return false;
    if (osmax != INT_MAX && Compare(major, minor, osmax, false)) return false;
    if (appmin > 0 && kLProductVersionNumber < appmin) return false;
    if (appmax != INT_MAX && kLProductVersionNumber > appmax) return false;
    if (svnmin > 0 && svnmin > kLProductBuildNumber) return false;
    if (svnmax != INT_MAX && svnmax < kLProductBuildNumber) return false;
    // Both days are included, from 00:00:00 of the first to 23:59:59 of the last. A date that
    // cannot be parsed sets no limit.
    if (!datemin.empty()) {
        LDateTime from;
        if (from.SetFromStrings(datemin.c_str(), "00:00:00") && now < static_cast<std::int64_t>(from.value)) return false;
    }
    if (!datemax.empty()) {
        LDateTime to;
        if (to.SetFromStrings(datemax.c_str(), "23:59:59") && now > static_cast<std::int64_t>(to.value)) return false;
    }
    return true;
}

// Cleared data has no id and so fails here, which is how RunButton sees that nothing is current.
bool LPushNotificationData::IsValid() const {
    return !id.empty() && os >= 0 && os <= 2 && osmin <= osmax && appmin <= appmax && svnmin <= svnmax &&
           !body.empty();
}

void LMarkNotificationViewed(const std::string& id, std::int64_t now) { WriteState(id, "Viewed", "RemindLater", now); }
void LRemindNotificationLater(const std::string& id, std::int64_t now) {
    WriteState(id, "RemindLater", "Viewed", now);
}

// The thread uses the hooks and the lock, so it must have ended before these members are
// destroyed.
LPushNotificationClient::~LPushNotificationClient() { SignalStopAndWait(); }

void LPushNotificationClient::Start(LWindow* window, Hooks hooks) {
    // The window and the hooks are set before the thread starts, as Run reads them without a lock.
    window_ = window;
    hooks_ = std::move(hooks);
    if (SettingsReadInt("Settings", "Runs", 0) < 2) return;
    LShortString host;
    if (!LEndpointTable::Get(kEndpointNotifications, host)) return;
    LThreadOwner::Start(4);
}

void LPushNotificationClient::Stop() { SignalStopAndWait(); }

// Returns a copy, so the caller's data stays whole when the current notification is replaced.
LPushNotificationData LPushNotificationClient::Current() {
    std::lock_guard<std::mutex> hold(currentLock_);
    return current_;
}

void LPushNotificationClient::SetCurrent(const LPushNotificationData& data) {
    std::lock_guard<std::mutex> hold(currentLock_);
    current_ = data;
}

bool LPushNotificationClient::FetchList() {
    LShortString path;
    if (!ListPath(path)) return false;
    const std::int64_t now = LSecondsNow();
    const std::int64_t polled = SettingsReadInt64("PushNotifications", "Polled", 0);
    struct stat info {};
    // Within the interval nothing is requested, and the list on disk is used if there is one.
    if (polled > 0 && polled + kPollSeconds >= now) return ::stat(path.c_str(), &info) == 0;
    const std::optional<std::string> url = LEndpointUrl(kEndpointNotifications, kLNotificationListPath, nullptr, "http");
    if (!url) return false;
    // Written beside the list and renamed over it only when whole.
    const LTaskResult result = HttpGetFile(*this, url->c_str(), path.c_str(), false);
    // A cancelled download is not recorded, so the next run tries again. A failed one is recorded
    // and waits out the whole interval.
    if (result == LTaskResult::Cancelled) return false;
    SettingsWriteStringCurrentUser("PushNotifications", "Polled", std::to_string(LSecondsNow()).c_str());
    return result == LTaskResult::Done;
}

void LPushNotificationClient::Run() {
    if (WaitForStop(initialWaitMs) != 0) return;
    if (!FetchList()) return;
    LShortString path;
    if (!ListPath(path)) return;
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    const std::vector<LPushNotificationData> list = LParseNotificationList(text.str());
    // The list is read once, but its conditions are tested on each pass with the current time, so
    // a postponement can run out or a first day begin while the program runs.
    while (!list.empty() && !IsSignalled()) {
        const std::int64_t now = LSecondsNow();
        auto passes = std::find_if(list.begin(), list.end(), [&](const auto& data) { return data.ShouldShow(now); });
        if (passes != list.end()) {
            if (!window_) return;
            // Without this hook showing is allowed; a refusal leads to another try after the wait.
            if (!hooks_.mayShow || hooks_.mayShow()) {
                // Stored before the command is posted, because its handler reads the current
                // notification. The thread then ends, so one start shows at most one.
                SetCurrent(*passes);
                if (hooks_.post) hooks_.post();
                else window_->PostCommand(kLCommandShowNotification);
                return;
            }
        }
        if (WaitForStop(retryWaitMs) != 0) return;
    }
}

void LPushNotificationClient::RunButton(int index) {
    const LPushNotificationData data = Current();
    if (!data.IsValid()) return;
    // OnCommand does not show a second button without a first, so such data is not acted on here
    // either.
    if (data.buttons[0].action == LPushNotificationButton::kNone && data.buttons[1].action != 0) return;
    const LPushNotificationButton& button = data.buttons[index];
    const std::int64_t now = LSecondsNow();
    switch (button.action) {
    case LPushNotificationButton::kLater:
        LRemindNotificationLater(data.id, now);
        break;
    case LPushNotificationButton::kWebPage:
        // The address comes from the list: only web addresses are opened.
        if (button.data.rfind("https://", 0) == 0 || button.data.rfind("http://", 0) == 0)
            OpenURL(button.data.c_str());
        // Counts as viewed even when the address was not opened.
        LMarkNotificationViewed(data.id, now);
        break;
    case LPushNotificationButton::kInstall:
        // Marked only when the hook accepts the installation; otherwise the notification can be
        // offered again in a later run.
        if (hooks_.install && window_ && hooks_.install(button)) LMarkNotificationViewed(data.id, now);
        break;
    default:
        break;
    }
    // With the current data cleared, a close command that follows finds no id and cannot turn a
    // postponement into "Viewed".
    SetCurrent(LPushNotificationData{});
}

bool LPushNotificationClient::OnCommand(std::int32_t id) {
    switch (id) {
    case kLCommandShowNotification: {
        // The command counts as handled even when there is no bar to show it in.
        if (!window_ || !hooks_.showInBar) return true;
        const LPushNotificationData data = Current();
        const bool first = data.buttons[0].action != 0;
        const bool second = first && data.buttons[1].action != 0;
        hooks_.showInBar(data.body.c_str(), first ? data.buttons[0].label.c_str() : nullptr,
                         kLCommandNotificationButton1, second ? data.buttons[1].label.c_str() : nullptr,
                         kLCommandNotificationButton2, kLCommandNotificationClosed);
        return true;
    }
    case kLCommandNotificationButton1:
        RunButton(0);
        return true;
    case kLCommandNotificationButton2:
        RunButton(1);
        return true;
    case kLCommandNotificationClosed: {
        const LPushNotificationData data = Current();
        // Closing the bar without using a button counts as having seen the notification.
        if (!data.id.empty()) LMarkNotificationViewed(data.id, LSecondsNow());
        SetCurrent(LPushNotificationData{});
        return true;
    }
    default:
        return false;
    }
}
