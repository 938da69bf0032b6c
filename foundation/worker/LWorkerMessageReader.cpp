/*
 * Rebuilds whole messages from output that arrives in pieces of arbitrary size. Feed collects
 * bytes in pending_, delivers each message once it is complete and keeps the unfinished tail for
 * the next call. A result type switches the reader for good: from then on bytes go to the result
 * data. Finish is called at the end of the stream, and a problem, once set, makes both methods
 * answer false.
 */
#include "foundation/worker/LWorkerMessageReader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/worker/LWorkerChannel.h"

namespace {

constexpr std::size_t kMaxResultData = 16u << 20;

// The bytes a message of the type takes after its type byte when they are
// fixed, or -1 for the text messages (a length field first), or -2 for the
// result messages, or -3 for a type that is not in the table.
int FixedPayload(unsigned char type) {
    switch (type) {
        case kLWorkerProgress:
            return 8;
        case kLWorkerIndeterminate:
        case kLWorkerDeterminate:
        case kLWorkerHeartbeat:
            return 0;
        case kLWorkerError:
        case kLWorkerStatusLine0:
        case kLWorkerStatusLine1:
        case kLWorkerStatusLine2:
            return -1;
        case kLWorkerResultFailure:
        case kLWorkerResultSuccess:
        case kLWorkerResultKind1:
            return -2;
        default:
            return -3;
    }
}

}  // namespace

bool LWorkerMessageReader::Feed(std::string_view bytes, const Deliver& deliver) {
    if (Failed()) return false;
    if (hasResult_) {
        // Checked before appending, so the stored data never grows past the limit.
        if (resultData_.size() + bytes.size() > kMaxResultData) {
            problem_ = "The worker process sent more result data than 16 MiB.";
            return false;
        }
        resultData_.append(bytes);
        return true;
    }
    pending_.append(bytes);
    std::size_t at = 0;
    while (at < pending_.size()) {
        const unsigned char type = static_cast<unsigned char>(pending_[at]);
        const int payload = FixedPayload(type);
        const std::size_t left = pending_.size() - at - 1;
        LWorkerMessage message;
        message.type = type;
        if (payload == -3) {
            char text[96];
            std::snprintf(text, sizeof text, "The worker process sent a message of unknown type 0x%02X.", type);
            problem_ = text;
            pending_.clear();
            return false;
        }
        if (payload == -2) {
            hasResult_ = true;
            resultType_ = type;
            // The rest is copied before pending_ is cleared. With hasResult_ set, the nested call
            // only appends it as result data.
            std::string rest = pending_.substr(at + 1);
            pending_.clear();
            return Feed(rest, deliver);
        }
        if (payload == -1) {
            // Leaving the loop keeps at on the type byte, so the message is read again from its
            // start when more bytes come.
            if (left < 2) break;
            std::uint16_t length = 0;
            std::memcpy(&length, pending_.data() + at + 1, 2);
            if (left < 2u + length) break;
            message.text.assign(pending_, at + 3, length);
            at += 3 + length;
        } else {
            if (left < static_cast<std::size_t>(payload)) break;
            if (type == kLWorkerProgress) std::memcpy(&message.fraction, pending_.data() + at + 1, 8);
            at += 1 + static_cast<std::size_t>(payload);
        }
        // The handler must not call Feed on this reader: delivered bytes stay in pending_ until
        // the loop ends and would be read twice.
        if (deliver) deliver(message);
    }
    pending_.erase(0, at);
    return true;
}

bool LWorkerMessageReader::Finish() {
    if (Failed()) return false;
    // A stream that ended between messages passes even without a result, so the caller has to ask
    // HasResult as well.
    if (!pending_.empty()) {
        problem_ = "The worker process ended in the middle of a message.";
        pending_.clear();
        return false;
    }
    return true;
}
