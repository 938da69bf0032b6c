#pragma once
// LWorkerMessageReader: reads the messages of a worker process (see
// LWorkerChannel for the table) from its output, as it arrives.
//
// Every length is checked before it is used. A type byte that is not in the
// table ends the reading with a problem (the stream cannot be followed any
// further); so does a stream that ends inside a message, and result data
// beyond 16 MiB. After a result message, everything up to the end of the
// stream is the result's data.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct LWorkerMessage {
    unsigned char type = 0;
    std::string text;       // error and status messages
    double fraction = 0.0;  // progress messages
};

class LWorkerMessageReader {
public:
    using Deliver = std::function<void(const LWorkerMessage&)>;

    // Reads the bytes and delivers each complete message (results are not
    // delivered: see HasResult). False once the reading has failed.
    bool Feed(std::string_view bytes, const Deliver& deliver);
    // The stream has ended: false when it ended inside a message (or had
    // failed before).
    bool Finish();

    bool Failed() const { return !problem_.empty(); }
    const std::string& Problem() const { return problem_; }

    bool HasResult() const { return hasResult_; }
    // 0x01 success, 0x02, or 0x00 failure.
    unsigned char ResultType() const { return resultType_; }
    const std::string& ResultData() const { return resultData_; }

private:
    std::string pending_;
    std::string problem_;
    bool hasResult_ = false;
    unsigned char resultType_ = 0;
    std::string resultData_;
};
