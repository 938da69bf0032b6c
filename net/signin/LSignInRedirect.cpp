/*
 * Sorts a redirect address into an outcome, and holds the one window runner that the whole process
 * shares.
 */
#include "net/signin/LSignInRedirect.h"

#include <cstring>

#include "foundation/containers/LStringMap.h"
#include "net/http/LHttpUrl.h"

namespace {

// The pointer belongs to the map and must not outlive it; null means the key is absent or has no
// value.
const char* QueryValue(const LStringMap& map, const char* key) {
    LStringMapNode* node = map.Find(key);
    return node != nullptr && node->value != nullptr ? node->value->c_str() : nullptr;
}

LSignInWindowRunner& Runner() {
    static LSignInWindowRunner runner;
    return runner;
}

}  // namespace

LSignInOutcome LReadSignInRedirect(const char* url, const char* expectedState, std::string& code) {
    code.clear();
    const char* start = url ? std::strpbrk(url, "?#") : nullptr;
    if (start == nullptr || start[1] == 0) return LSignInOutcome::Waiting;
    LStringMap parameters;
    ParseQueryString(parameters, start + 1);
    const char* error = QueryValue(parameters, "error");
    // Looked at before the state, so a refusal that comes back without a state still gives Error.
    if (error != nullptr && *error) return LSignInOutcome::Error;
    const char* state = QueryValue(parameters, "state");
    // Compared before the code is read, so on a mismatch code stays empty.
    if (expectedState != nullptr && *expectedState && (state == nullptr || std::strcmp(state, expectedState) != 0)) {
        return LSignInOutcome::StateMismatch;
    }
    const char* value = QueryValue(parameters, "code");
    if (value == nullptr || *value == 0) return LSignInOutcome::Waiting;
    code = value;
    return LSignInOutcome::Code;
}

LSignInWindowRunner LSetSignInWindowRunner(LSignInWindowRunner runner) {
    // The old runner is moved out first, so the caller can put it back later.
    LSignInWindowRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

const LSignInWindowRunner& LGetSignInWindowRunner() { return Runner(); }
