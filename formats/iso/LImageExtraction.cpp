/*
 * Writes nodes of an image tree to disk as folders, files and symbolic links. A run opens the
 * image, flattens the chosen nodes into a list with parents ahead of their own children, opens the
 * destination and then handles the list one node at a time. Each node answers with a Step that
 * lets the loop go on, cancels it or stops it. Problems gather in the job as they occur, and a
 * flag kept for the whole run turns the final result into a failure even when later items succeed.
 */
#include "formats/iso/LImageExtraction.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_set>

#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractOverwrite.h"
#include "archive/LArchiveNameHelpers.h"
#include "formats/iso/LImageFile.h"
#include "formats/iso/LImageNode.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kExtractingStatus = "Extracting...";
constexpr const char* kWriteFailedText = "The disk is full or you do not have write permission to the folder.";
constexpr std::size_t kStatusWidth = 58;
// 16 MiB: both the largest piece handed to one copy call and the number of copied bytes between
// two cancel polls.
constexpr std::uint64_t kCancelPollBytes = 16u << 20;
// Cancel is polled before every this many items (a poll can cost a system
// call), and within large files.
constexpr std::size_t kCancelPollItems = 32;

// Write failures that no later file can escape.
bool IsVolumeError(int error) {
    // An error outside this list, such as EISDIR, costs only the item it happened to; one inside
    // it makes WriteFailure end the run.
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM || error == EIO;
}

// Next means "go on with the list", whether the item was written, skipped or failed; failures are
// remembered separately in failed_.
enum class Step { Next, Cancel, Stop };

// The node at the '/'-separated path below the root, or null.
const LImageNode* FindNode(const LImageNode& root, const std::string& path) {
    const LImageNode* node = &root;
    std::size_t start = 0;
    while (node != nullptr && start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Empty components are passed over, so doubled or trailing slashes do no harm. For
        // "docs/a.txt" the first round looks up "docs" (0 to 4), the second "a.txt" (5 to 10), and
        // start = 11 ends the loop.
        if (end > start) node = node->FindChild(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    // An empty path, or one of slashes alone, never leaves the root. Answering null makes Run
    // report it as not found instead of taking the whole image.
    return node == &root ? nullptr : node;
}

// The node and everything below it, parents first, children in name order.
void CollectTree(const LImageNode* node, std::vector<const LImageNode*>& list,
                 std::unordered_set<const LImageNode*>& taken) {
    // An explicit stack keeps deeply nested folders off the call stack.
    std::vector<const LImageNode*> stack{node};
    while (!stack.empty()) {
        const LImageNode* next = stack.back();
        stack.pop_back();
        // The set is shared by all the selected names, so choosing both "docs" and "docs/a.txt"
        // lists the file once. Skipping a taken node loses nothing, because its whole subtree was
        // collected along with it.
        if (!taken.insert(next).second) continue;
        list.push_back(next);
        const auto& children = next->Children();
        // Pushed in reverse so that the first name is popped first: with children a and b, b goes
        // in before a, and a's subtree is listed before b.
        for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(child->second.get());
    }
}

// The state of one extraction run. It keeps references to the progress object and the job, so both
// must outlive it, and failed_ is never reset, so each run needs a new object.
class ImageExtraction {
public:
    ImageExtraction(LWaitable& progress, LImageExtractJob& job, bool everything)
        : progress_(progress),
          job_(job),
          question_(job.options.overwriteMode, LExtractOverwriteTexts(), job.owner),
          base_(everything ? nullptr : job.options.baseFolder.c_str()) {}

    LTaskResult Run(bool everything) {
        progress_.SetStatusText(kExtractingStatus, 0);
        if (job_.root == nullptr) return Failed("The image's contents were not read.");
        if (!base_.IsUsable()) return Failed(base_.Refusal().c_str());
        // The image stays open, and its shared lock held, until this object is destroyed.
        if (const int error = image_.Open(job_.imagePath.c_str())) {
            return Failed((std::string("The image cannot be opened: ") + std::strerror(error) + ".").c_str());
        }
        std::vector<const LImageNode*> list;
        std::unordered_set<const LImageNode*> taken;
        if (everything) {
            for (const auto& [name, child] : job_.root->Children()) CollectTree(child.get(), list, taken);
        } else {
            for (const std::string& name : job_.names) {
                const LImageNode* node = FindNode(*job_.root, name);
                if (node == nullptr) {
                    Problem("\"" + name + "\" was not found in the image.", true);
                    continue;
                }
                CollectTree(node, list, taken);
            }
        }
        // Nothing to write: an empty image or selection is a success, names that were all missing
        // are a failure. Either way the destination folder is not created.
        if (list.empty()) return failed_ ? LTaskResult::Failed : LTaskResult::Done;

        LCreateFolderRecursive(job_.destination.c_str());
        if (const int error = destination_.Open(job_.destination.c_str())) {
            LString text;
            LDescribeExtractFailure(text, job_.destination.c_str(), error);
            job_.outOfSpace = LIsOutOfSpaceError(error);
            return Failed(IsVolumeError(error) ? kWriteFailedText : text.c_str());
        }
        std::size_t shown = 0;  // progress in thousandths
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Item 0 is polled too, so a cancel that is already pending ends the run before any
            // item is written.
            if (i % kCancelPollItems == 0 && progress_.IsSignalled()) return LTaskResult::Cancelled;
            const Step step = ExtractNode(*list[i]);
            if (step == Step::Cancel) return LTaskResult::Cancelled;
            if (step == Step::Stop) return LTaskResult::Failed;
            // Limits progress updates to 1000 a run. With 3000 items, the first two give 0 and
            // stay silent, and the third gives 3 * 1000 / 3000 = 1 and is shown.
            const std::size_t done = (i + 1) * 1000 / list.size();
            if (done != shown) {
                shown = done;
                progress_.SetProgress(static_cast<double>(i + 1) / static_cast<double>(list.size()));
            }
        }
        return failed_ ? LTaskResult::Failed : LTaskResult::Done;
    }

private:
    LTaskResult Failed(const char* text) {
        Problem(text, true);
        return LTaskResult::Failed;
    }

    // Records a problem in the job and shows it at once; errorText keeps the first one. With fails
    // false the problem is listed but the run can still end as Done.
    void Problem(const std::string& text, bool fails) {
        job_.problems.push_back(text);
        if (job_.errorText.empty()) job_.errorText = text;
        progress_.ReportError(text.c_str());
        if (fails) failed_ = true;
    }

    void ItemFailure(const std::string& name, const char* reason) {
        Problem("\"" + name + "\" was not extracted: " + reason + ".", true);
    }

    // Turns an error into the Step for the loop. A volume error gets one general text and stops
    // the run; another error is described with the item's name and the list continues.
    Step WriteFailure(const std::string& name, int error) {
        if (IsVolumeError(error)) {
            job_.outOfSpace = LIsOutOfSpaceError(error);
            Problem(kWriteFailedText, true);
            return Step::Stop;
        }
        LString text;
        LDescribeExtractFailure(text, name.c_str(), error);
        Problem(text.c_str(), true);
        return Step::Next;
    }

    // The order of the checks matters: the name and the base folder are settled before the disk is
    // touched, and questions about an existing file come before anything is written in its place.
    Step ExtractNode(const LImageNode& node) {
        const std::string path = node.PathBelowRoot();
        // The detail line shows the folder being filled.
        if (node.Parent() != shownFolder_) {
            // Updated only when the parent changes, so a folder full of files shortens and sends
            // its path once. For top-level nodes the parent is the root, whose path is empty.
            shownFolder_ = node.Parent();
            const std::string folder = shownFolder_ != nullptr ? shownFolder_->PathBelowRoot() : std::string();
            LShortenPathMiddle(status_, folder.c_str(), kStatusWidth);
            progress_.SetStatusText(status_.c_str(), 1);
        }

        LShortString relative;
        const LEntryNameVerdict verdict = LNormalizeEntryName(path.c_str(), relative);
        // Below a base folder a node lands relative to it; the base itself is
        // the destination and nodes outside it are left out. A name that
        // cannot be cleaned belongs to the base only when it starts with it.
        if (verdict == LEntryNameVerdict::Ok) {
            std::string placed;
            if (base_.Locate(relative.c_str(), placed) != LExtractBaseFolder::Place::Below) return Step::Next;
            relative.Set(placed);
        } else if (base_.IsSet() && path.rfind(base_.Name() + "/", 0) != 0) {
            // The search is tied to position 0, which makes it a "starts with" test; the added
            // slash keeps a base "docs" from matching "docs2/x".
            return Step::Next;
        }

        if (!node.isFolder && LIsSuspiciousEntryName(path.c_str())) {
            switch (AskExtractOverwrite(question_, job_.owner, job_.destination.c_str(), path.c_str(), nullptr,
                                        node.time)) {
                case LExtractAnswer::Cancel: return Step::Cancel;
                case LExtractAnswer::Skip: return Step::Next;
                // Agreeing here does not get a bad name written: this only leaves the switch, and
                // the verdict below still refuses a name that could not be normalised.
                default: break;
            }
        }
        if (verdict != LEntryNameVerdict::Ok) {
            LString text;
            LDescribeEntryRefusal(text, path.c_str(), verdict);
            // Reported without failing the run, so an image whose only trouble is refused names
            // still ends as Done.
            Problem(text.c_str(), false);
            return Step::Next;
        }
        if (node.isFolder) {
            if (const int error = destination_.CreateFolder(relative.c_str())) return WriteFailure(path, error);
            return Step::Next;
        }

        struct stat existing {};
        const int statError = destination_.StatEntry(relative.c_str(), &existing);
        // ENOENT is the ordinary case of a free name; another error means the target cannot be
        // judged, so the item is given up.
        if (statError != 0 && statError != ENOENT) return WriteFailure(path, statError);
        const bool exists = statError == 0;
        // A folder is not replaced by a file. EISDIR is no volume error, so the remaining items
        // still go ahead.
        if (exists && S_ISDIR(existing.st_mode)) return WriteFailure(path, EISDIR);
        if (exists) {
            switch (AskExtractOverwrite(question_, job_.owner, job_.destination.c_str(), relative.c_str(), &existing,
                                        node.time)) {
                case LExtractAnswer::Cancel: return Step::Cancel;
                case LExtractAnswer::Extract: break;
                // Only an explicit Extract goes on to replace the existing entry; every answer
                // other than that or Cancel leaves it alone.
                default: return Step::Next;
            }
        }
        // Tested before the output file is begun, so a node whose data cannot be mapped leaves an
        // existing file as it was.
        if (!node.dataProblem.empty()) {
            ItemFailure(path, node.dataProblem.c_str());
            return Step::Next;
        }

        // A link is made as a link, as every engine makes it (never followed).
        if (node.isLink) {
            if (const int error = destination_.CreateSymbolicLink(relative.c_str(), node.linkTarget.c_str(), exists)) {
                return WriteFailure(path, error);
            }
            return Step::Next;
        }
        LExtractedFile file;
        if (const int error = file.Begin(destination_, relative.c_str())) return WriteFailure(path, error);
        const Step copied = CopyData(node, file, path);
        // Next alone does not prove success, since CopyData also answers it after a failure that
        // costs just this item; failedItem_ tells the two apart. It is cleared for the next file,
        // and returning here skips Commit.
        if (copied != Step::Next || failedItem_) {
            failedItem_ = false;
            return copied;
        }
        if (const int error = file.Commit(node.time, exists)) return WriteFailure(path, error);
        return Step::Next;
    }

    // Copies the node's extents into the file, in the kernel where the file
    // systems allow it; extents of zeros become holes. A short read fails the
    // item (failedItem_); the file is then left uncommitted.
    Step CopyData(const LImageNode& node, LExtractedFile& file, const std::string& path) {
        const int out = file.Descriptor();
        // Counted across extents, so a file made of many small pieces is polled as well.
        std::uint64_t sincePoll = 0;
        for (const LImageExtent& extent : node.extents) {
            if (extent.zeros) {
                // off_t is signed, so a length above INT64_MAX would turn negative in the cast and
                // must be caught before the seek.
                if (extent.length > static_cast<std::uint64_t>(INT64_MAX) ||
                    lseek(out, static_cast<off_t>(extent.length), SEEK_CUR) < 0) {
                    failedItem_ = true;
                    return WriteFailure(path, errno != 0 ? errno : EFBIG);
                }
                continue;
            }
            std::uint64_t done = 0;
            while (done < extent.length) {
                // A 40 MiB extent is copied as 16, 16 and 8 MiB, with polls after the first two;
                // the last 8 MiB count towards the next poll.
                const std::uint64_t piece = std::min<std::uint64_t>(kCancelPollBytes, extent.length - done);
                if (!image_.CopyTo(extent.position + done, piece, out)) {
                    failedItem_ = true;
                    // CopyTo clears errno first, so zero here means the image could not deliver
                    // the bytes, which costs one item, while another value may end the run.
                    if (errno != 0) return WriteFailure(path, errno);
                    ItemFailure(path, "its data could not be read from the image");
                    return Step::Next;
                }
                done += piece;
                sincePoll += piece;
                if (sincePoll >= kCancelPollBytes) {
                    sincePoll = 0;
                    if (progress_.IsSignalled()) return Step::Cancel;
                }
            }
        }
        // A file that ends in zeros is given its length.
        struct stat info {};
        // Seeking past the end does not lengthen a file. After 4096 data bytes and 8192 zeros the
        // offset is 12288 but the size is still 4096, so ftruncate extends it.
        const off_t end = lseek(out, 0, SEEK_CUR);
        if (end < 0 || fstat(out, &info) != 0 || (end > info.st_size && ftruncate(out, end) != 0)) {
            failedItem_ = true;
            return WriteFailure(path, errno);
        }
        return Step::Next;
    }

    LWaitable& progress_;
    LImageExtractJob& job_;
    LOverwriteQuestion question_;
    LExtractBaseFolder base_;
    LImageFile image_;
    LExtractDestination destination_;
    LShortString status_;
    // The parent of the last node handled; compared by address only to notice a change of folder.
    const LImageNode* shownFolder_ = nullptr;
    bool failed_ = false;
    // Set by CopyData when the current file must not be committed, and cleared by ExtractNode.
    bool failedItem_ = false;
};

// Keeps the system awake for the whole run; Run hands back cancels and failures as result codes,
// so the closing call follows them too.
LTaskResult RunExtraction(LWaitable& progress, LImageExtractJob& job, bool everything) {
    PreventSleepBegin(&job);
    ImageExtraction extraction(progress, job, everything);
    const LTaskResult code = extraction.Run(everything);
    PreventSleepEnd();
    return code;
}

}  // namespace

// Ignores both the names and the base folder in the job's options.
LTaskResult ExtractAllImageItemsWorker(LWaitable& progress, LImageExtractJob& job) { return RunExtraction(progress, job, true); }

LTaskResult ExtractSelectedImageItemsWorker(LWaitable& progress, LImageExtractJob& job) {
    return RunExtraction(progress, job, false);
}
