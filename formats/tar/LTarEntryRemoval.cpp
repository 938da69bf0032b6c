/*
 * Cuts entries out of a tar stream in two passes that share only a plan of byte ranges.
 * LTarPlanRemoval walks the entries and records where each chosen one starts and ends;
 * LTarWriteWithout opens the archive again and copies the bytes between those ranges. The
 * positions hold only for the same, unchanged archive, so planning must come first. A caller
 * should look at linkLosesData before copying, as the copy does not check it.
 */
#include "formats/tar/LTarEntryRemoval.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "formats/tar/LTarHeader.h"
#include "formats/tar/LTarListing.h"
#include "formats/tar/LTarReader.h"
#include "formats/tar/LTarSource.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr std::size_t kCopyBuffer = 256 * 1024;
// Cancel is polled and the progress shown once per this many entries.
constexpr std::uint64_t kRemovalReportInterval = 64;

// Rounds up to whole tar blocks of 512 bytes: 700 gives 1024, 512 stays 512 and 0 stays 0.
std::uint64_t Padded(std::uint64_t size) { return (size + kTarBlockSize - 1) / kTarBlockSize * kTarBlockSize; }

// The name, or a folder above it, is one of the names.
bool IsChosen(const std::unordered_set<std::string>& chosen, std::string name) {
    // For "a/b/c" this tries "a/b/c", "a/b" and "a". Cutting at slashes keeps a chosen "a" from
    // taking "ab".
    for (;;) {
        if (chosen.count(name) != 0) return true;
        const std::size_t slash = name.rfind('/');
        if (slash == std::string::npos) return false;
        name.resize(slash);
    }
}

}  // namespace

LTaskResult LTarPlanRemoval(LWaitable& progress, const char* archivePath, const std::vector<std::string>& names,
                            LTarRemovalPlan& plan) {
    plan = LTarRemovalPlan();
    std::unordered_set<std::string> chosen;
    for (const std::string& name : names) {
        // Both sides of the comparison go through LTarListedName, so stored and requested
        // spellings meet in one form.
        const std::string listed = LTarListedName(name);
        if (!listed.empty()) chosen.insert(listed);
    }
    std::unique_ptr<LTarSource> source = LOpenTarSource(archivePath, plan.errorText);
    if (!source) return LTaskResult::Failed;
    LTarReader reader(*source);
    std::unordered_set<std::string> removed;
    LTarEntry entry;
    LTarReader::Step step;
    std::uint64_t entries = 0;
    while ((step = reader.Next(entry)) == LTarReader::Step::Entry) {
        if (entries++ % kRemovalReportInterval == 0) {
            if (progress.IsSignalled()) return LTaskResult::Cancelled;
            progress.SetProgress(reader.Fraction() / 2);
        }
        const std::string listed = LTarListedName(entry.name);
        if (!listed.empty() && IsChosen(chosen, listed)) {
            // With the record at 1024, the header at 2048 and 700 data bytes, the span is [1024,
            // 3584): 2048 + 512 + 1024.
            plan.spans.emplace_back(entry.recordPosition,
                                    entry.headerPosition + kTarBlockSize + Padded(entry.size));
            // Only names already passed are known here, so a link is checked against removed
            // entries that precede it.
            removed.insert(listed);
        } else if (entry.kind == LTarEntryKind::HardLink && removed.count(LTarListedName(entry.linkName)) != 0) {
            plan.linkLosesData = true;
        }
    }
    if (step == LTarReader::Step::Failed) {
        plan.errorText = reader.ErrorText();
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LTaskResult LTarWriteWithout(LWaitable& progress, const char* archivePath, const LTarRemovalPlan& plan,
                             const std::string& output, std::string& errorText) {
    errorText.clear();
    std::unique_ptr<LTarSource> source = LOpenTarSource(archivePath, errorText);
    if (!source) return LTaskResult::Failed;
    // O_EXCL makes an existing output an error instead of overwriting it.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        errorText = std::string("The archive could not be rebuilt: ") + std::strerror(errno) + ".";
        return LTaskResult::Failed;
    }
    // The error comes in as an argument because close may change errno before the text is built.
    const auto failWrite = [&](int error) {
        close(out);
        errorText = std::string("The archive could not be rebuilt: ") + std::strerror(error) + ".";
        return LTaskResult::Failed;
    };
    const auto failRead = [&] {
        close(out);
        errorText = source->ErrorText().empty() ? "The archive is damaged: it ended while it was copied."
                                                : source->ErrorText();
        return LTaskResult::Failed;
    };

    std::vector<std::uint8_t> buffer(kCopyBuffer);
    std::uint64_t position = 0;
    std::size_t span = 0;
    std::uint64_t rounds = 0;
    for (;;) {
        if (rounds++ % 16 == 0) {
            if (progress.IsSignalled()) {
                close(out);
                return LTaskResult::Cancelled;
            }
            progress.SetProgress(0.5 + source->Fraction() / 2);
        }
        // A span to leave out starts here: pass over it.
        if (span < plan.spans.size() && position >= plan.spans[span].first) {
            const std::uint64_t end = plan.spans[span].second;
            if (end > position) {
                const std::int64_t skipped = source->Skip(end - position);
                // A short skip means the data ended inside a span, so it no longer fits the plan.
                if (skipped < 0 || static_cast<std::uint64_t>(skipped) < end - position) return failRead();
                position = end;
            }
            ++span;
            // Going round again handles adjacent spans before any read.
            continue;
        }
        // Up to the next span, or the end of the data.
        std::size_t want = buffer.size();
        if (span < plan.spans.size()) {
            // The position is below the span's start here, so want is never 0 and a read of 0
            // bytes can only mean the end of the data.
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, plan.spans[span].first - position));
        }
        const long got = source->Read(buffer.data(), want);
        if (got < 0) return failRead();
        if (got == 0) {
            // Spans still ahead at the end mean the data is shorter than when it was planned.
            if (span < plan.spans.size()) return failRead();
            break;
        }
        if (!LWriteAll(out, buffer.data(), static_cast<std::size_t>(got))) return failWrite(errno != 0 ? errno : EIO);
        position += static_cast<std::uint64_t>(got);
    }
    if (fsync(out) != 0) return failWrite(errno);
    // Not passed to failWrite, which would close the descriptor a second time.
    if (close(out) != 0) {
        errorText = std::string("The archive could not be rebuilt: ") + std::strerror(errno) + ".";
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}
