#pragma once
// What the product-service tests share: a scripted random source, the
// settings of a known installation, and endpoints pointed at a loopback
// server.

#include <cstdint>
#include <deque>
#include <string>

#include "foundation/settings/Settings.h"
#include "foundation/time/LClock.h"
#include "services/LServiceRandom.h"
#include "services/LUsageCounts.h"

namespace tessary::test {

// Answers the given numbers in turn (then 0) while it lives.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::initializer_list<std::uint32_t> numbers) : numbers_(numbers) {
        previous_ = LSetServiceRandomSource([this] {
            if (numbers_.empty()) return std::uint32_t{0};
            const std::uint32_t next = numbers_.front();
            numbers_.pop_front();
            return next;
        });
    }
    ~ScriptedRandom() { LSetServiceRandomSource(previous_); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;
    bool Used() const { return numbers_.empty(); }

private:
    std::deque<std::uint32_t> numbers_;
    LServiceRandomSource previous_;
};

// The wall clock at a fixed time while it lives.
class FixedClock {
public:
    explicit FixedClock(std::int64_t now) : now_(now) {
        previous_ = LSetClock([this] { return now_; });
    }
    ~FixedClock() { LSetClock(previous_); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    void Set(std::int64_t now) { now_ = now; }

private:
    std::int64_t now_;
    std::function<std::int64_t()> previous_;
};

inline void Write(const char* section, const char* name, const std::string& value) {
    SettingsWriteStringCurrentUser(section, name, value.c_str());
}

// An installation with referral, counters, used keys and a usage table; with
// the random numbers {0, 1, 0} its usage parameters are kKnownUsageParams.
inline void WriteKnownInstallation() {
    Write("Software", "Ref", "abc");
    Write("Software", "IID", "TestIid0001");
    Write("Software", "HelpOpens", "3");
    Write("Software", "SVar", "s1");
    Write("UsageStats", "Extract", "5");
    Write("UsageStats", "LastFailed", "9");
    Write("UsageStats", "Add", "2");
    Write("UsageStats", "LastFailedReason", "7");
    Write("UsageStatsChoice", "Zip", "7");
    Write("Settings", "DaysUsedProgram", "12");
    Write("Settings", "UsedKeys", "a b&c");
    LUsageCountTable() = {{0x0102, 300}, {0x00A0, 4}, {0, 9}, {5, 5}};
}

inline constexpr const char* kKnownProductParams =
    "?software=Tessary&appname=Tessary%20File%20Compression&version=12.00MAC&appbits=64&base=zip&domain=orvelsoftware&buyoffer=zip"
    "&pclass=plus&ref=abc&instby=dl&iid=TestIid0001&help=3&osver=12.0.0&svar=s1";
inline constexpr const char* kKnownUsageParams =
    "&usage=0102FF&usagestats=Add%282%29&usechoice=Zip%287%29&daysusedprogram=12&usedkeys=a%20b%26c";

}  // namespace tessary::test
