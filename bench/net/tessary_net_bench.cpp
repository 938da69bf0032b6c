// tessary-net-bench [MEGABYTES]: downloads MEGABYTES (default 100) from a
// loopback server, over plain HTTP (HttpGetFile) and over HTTPS (HttpsGet into
// a file), and the same URLs with curl; prints the best of five runs of each
// and the ratios ours / curl. Our download is on the disk when it is reported
// done (the file is flushed before it is renamed into place); curl does not
// flush, so curl is also timed with its file flushed afterwards.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/http/LHttpDownload.h"
#include "net/http/LHttpsRequests.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeHttpServer.h"

namespace tessary::test {
void SetUpTestHome();
}

namespace {

using namespace tessary::test;

long long FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// Best time in seconds of five runs; -1 when a run fails or its file is short.
template <typename Run>
double Best(Run run, const std::string& file, long long size) {
    double best = -1;
    for (int i = 0; i < 5; ++i) {
        std::remove(file.c_str());
        std::int64_t start = LMonotonicMs();
        bool ok = run();
        double seconds = (LMonotonicMs() - start) / 1000.0;
        if (!ok || FileSize(file) != size) return -1;
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    SetUpTestHome();
    EnableNetTestMode();
    long long megabytes = argc > 1 ? std::atoll(argv[1]) : 100;
    long long size = megabytes * 1024 * 1024;
    ScopedTempDir folder;
    std::string file = folder / "download.bin";
    int status = 0;
    for (auto security : {FakeHttpServer::Security::Plain, FakeHttpServer::Security::Tls}) {
        bool tls = security == FakeHttpServer::Security::Tls;
        FakeHttpServer server(security);
        HttpReply reply;
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
        reply.patternBytes = static_cast<std::uint64_t>(size);
        server.SetDefault(reply);
        std::string url = server.Url("/download.bin");
        LWaitHandler wait;
        double ours = Best(
            [&] {
                LTaskResult result =
                    tls ? HttpsGet(wait, url.c_str(), nullptr, nullptr, file.c_str(), nullptr, nullptr, false, nullptr)
                        : HttpGetFile(wait, url.c_str(), file.c_str(), false);
                return result == LTaskResult::Done;
            },
            file, size);
        auto runCurl = [&](bool flush) {
            LToolCommand command({"curl", "-sS", "-o", file, url});
            if (tls) command.argv.insert(command.argv.end(), {"--cacert", TestCa::Get().CaFile()});
            if (!LRunTool(command, wait).ExitedWith(0)) return false;
            if (!flush) return true;
            int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            bool flushed = fd >= 0 && fsync(fd) == 0;
            if (fd >= 0) close(fd);
            return flushed;
        };
        double curl = Best([&] { return runCurl(false); }, file, size);
        double curlFlushed = Best([&] { return runCurl(true); }, file, size);
        std::printf("%-5s %lld MB: tessary %.3f s, curl %.3f s (ratio %.2f), curl and flush %.3f s (ratio %.2f)\n",
                    tls ? "https" : "http", megabytes, ours, curl, curl > 0 ? ours / curl : 0.0, curlFlushed,
                    curlFlushed > 0 ? ours / curlFlushed : 0.0);
        if (ours < 0 || curl < 0 || curlFlushed < 0) status = 1;
    }
    return status;
}
