/*
 * Answers on/off questions by searching one settings text for a code and, when none is found,
 * drawing a random bit and appending the matching code. Both kinds of query take the inter-process
 * lock first, then read, search, draw and write back while holding it. Bits come from one word
 * shared by the whole process and guarded by its own mutex, so most draws cost no new random word.
 * A fresh word mixes the host name, the clock and rand, unless a test has installed its own
 * source.
 */
#include "foundation/settings/LSplitTest.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/time.h>
#include <unistd.h>

#include "foundation/files/LInterProcessLock.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LRandom.h"

namespace {

constexpr const char* kSection = "Software";
constexpr const char* kValueName = "SVar";
constexpr int kBitsPerWord = 31;

// The word is used from its lowest bit upwards. Stored words are masked to 31 bits, so they are
// never negative and -1 stays free as the mark for "no word".
struct RandomBits {
    std::mutex mutex;
    std::int32_t word = -1;  // negative: no word yet
    int used = 0;
    std::int32_t (*source)() = nullptr;
};

RandomBits& Bits() {
    static RandomBits bits;
    return bits;
}

// With the word 5 (binary 101) the first three draws give on, off, on and the rest of the 31 give
// off. The source runs while the mutex is held, so it must not draw a bit or set the test hook
// itself.
bool DrawBit() {
    RandomBits& bits = Bits();
    std::lock_guard<std::mutex> guard(bits.mutex);
    if (bits.word < 0 || bits.used >= kBitsPerWord) {
        bits.word = (bits.source ? bits.source() : SplitTestRandomWord()) & 0x7FFFFFFF;
        bits.used = 0;
    }
    const bool bit = bits.word & 1;
    bits.word >>= 1;
    ++bits.used;
    return bit;
}

void ReadRecorded(LString& recorded) {
    SettingsReadValue(kSettingsCurrentUser, kSection, kValueName, "", &recorded);
}

// The code recorded for a name: a four-character name itself when on, with
// its fourth character raised by 12 when off; any other name followed by
// "on" or "off".
std::string CodeOf(const char* name, bool on) {
    std::string code = name;
    if (code.size() == 4) {
        // "Abcd" becomes "Abcp" when off. The sum may leave the range of char, and the cast wraps
        // it; SplitTestLookup casts the same way, so the two still compare equal.
        if (!on) code[3] = static_cast<char>(code[3] + 12);
        return code;
    }
    return code + (on ? "on" : "off");
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A code begins at an upper-case letter that follows a character that is not one.
bool StartsCode(const char* at) { return IsUpper(at[0]) && !IsUpper(at[-1]); }

// Holds the lock that keeps other processes from drawing meanwhile.
class DrawLock {
public:
    DrawLock() {
        if (lock_.Create("tessary-svar")) lock_.Acquire();
    }

private:
    LInterProcessLock lock_;
};

}  // namespace

// Leaves *state untouched when it answers false. For the name "NewUI" the text "AbcdNewUIon"
// splits into "Abcd", "New" and "UIon"; the first piece decides nothing, and at "New" the whole
// own code "NewUIon" matches up to the end of the text, so the state is on.
bool SplitTestLookup(const char* name, const char* recorded, bool* state) {
    if (!name || !recorded) return false;
    const std::string codes[2] = {CodeOf(name, false), CodeOf(name, true)};
    const std::size_t nameLength = std::strlen(name);
    for (const char* code = recorded; *code;) {
        const char* end = code + 1;
        while (*end && !StartsCode(end)) ++end;
        // The name's own code, even when an upper-case letter inside the
        // name splits it into pieces.
        for (int on = 0; on < 2; ++on) {
            const std::string& own = codes[on];
            // The own code must be followed by the end of the text or a new code, otherwise it
            // would also match the beginning of a longer one. A successful strncmp guarantees that
            // the character at own.size() can be read.
            if (std::strncmp(code, own.c_str(), own.size()) == 0 && (!code[own.size()] || StartsCode(code + own.size()))) {
                *state = on;
                return true;
            }
        }
        const auto n = static_cast<std::size_t>(end - code);
        // The length test keeps a three-character name from having its terminator compared as a
        // fourth character.
        if (n == 4 && nameLength >= 4 && std::strncmp(code, name, 3) == 0) {
            if (code[3] == name[3]) {
                *state = true;
                return true;
            }
            if (code[3] == static_cast<char>(name[3] + 12)) {
                *state = false;
                return true;
            }
        } else if (n >= 5) {
            // The name may be longer than the code's stem: "Coloroff" has n = 8, so its first 5
            // characters are compared, and "Colors" is off as well as "Color".
            if (code[n - 2] == 'f' && code[n - 1] == 'f' && std::strncmp(code, name, n - 3) == 0) {
                *state = false;
                return true;
            }
            if (code[n - 2] == 'o' && code[n - 1] == 'n' && std::strncmp(code, name, n - 2) == 0) {
                *state = true;
                return true;
            }
        }
        code = end;
    }
    return false;
}

// Takes no lock itself: the caller must hold the draw lock since reading recorded, or codes
// written meanwhile would be overwritten. The name must not be null.
bool SplitTestDraw(const char* name, LString& recorded) {
    const bool bit = DrawBit();
    recorded.Append(CodeOf(name, bit).c_str());
    SettingsWriteString(kSettingsCurrentUser, kSection, kValueName, recorded.c_str());
    return bit;
}

bool SplitTestVariable(const char* name) {
    if (!name) return false;
    DrawLock lock;
    LString recorded;
    ReadRecorded(recorded);
    bool state = false;
    if (SplitTestLookup(name, recorded.c_str(), &state)) return state;
    return SplitTestDraw(name, recorded);
}

bool LSplitTestVariable(const char* name) { return SplitTestVariable(name); }

bool SplitTestTwoCodes(const char* onCode, const char* offCode) {
    if (!onCode || !offCode) return false;
    DrawLock lock;
    LString recorded;
    ReadRecorded(recorded);
    // A plain substring search, without the splitting into codes that SplitTestLookup does: a code
    // also counts when it stands inside another one.
    if (std::strstr(recorded.c_str(), onCode)) return true;
    if (std::strstr(recorded.c_str(), offCode)) return false;
    const bool bit = DrawBit();
    recorded.Append(bit ? onCode : offCode);
    SettingsWriteString(kSettingsCurrentUser, kSection, kValueName, recorded.c_str());
    return bit;
}

bool LSplitTestVariant(const char* onCode, const char* offCode) { return SplitTestTwoCodes(onCode, offCode); }

std::uint32_t HostNameHash() {
    char host[kLShortStringSize] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the text even if the
    // name is cut.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return 0;
    std::uint32_t hash = 0;
    unsigned shift = 0;
    for (const char* at = host; *at; ++at) {
        // Each byte counts as a signed value, so bytes above 127 set the high bits.
        const auto byte = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*at)));
        hash ^= byte << shift;
        // The shifts run 0, 6, 12, 18, 24, 5, 11 and so on, never above 24, so the eight bits of a
        // byte stay within the word. "ab" gives 97 ^ (98 << 6) = 6369.
        shift = (shift + 6) % 25;
    }
    return hash;
}

std::int32_t SplitTestRandomWord() {
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    timeval tv{};
    gettimeofday(&tv, nullptr);
    // Milliseconds since the epoch, wrapping modulo 2^32; the wrap is harmless because the value
    // only feeds the mix.
    const auto ms = static_cast<std::uint32_t>(tv.tv_usec / 1000) + static_cast<std::uint32_t>(tv.tv_sec) * 1000u;
    const std::uint32_t mix = HostNameHash() ^ ((ms << 9) + (now >> 5) + now + ms);
    if (!LIsRandomSeeded()) LSeedRandom();
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(std::rand()) ^ mix) & 0x7FFFFFFFu);
}

void LSetSplitTestRandomSourceForTesting(std::int32_t (*source)()) {
    RandomBits& bits = Bits();
    std::lock_guard<std::mutex> guard(bits.mutex);
    bits.source = source;
    // Dropping the cached word makes the next draw ask the new source at once instead of using up
    // leftover bits.
    bits.word = -1;
    bits.used = 0;
}
