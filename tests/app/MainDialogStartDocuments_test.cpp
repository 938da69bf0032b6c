// Documents given to the window: named at the program's start, or handed over
// by a later start while the window runs. Every archive kind the program reads
// opens either way; a file nothing reads gets "Not Supported", and only a
// program started for that file alone ends after it.
#include "app/MainDialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "app/QXEarlyListing.h"
#include "foundation/ipc/LInstanceRequest.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LMainQueue.h"
#include "platform/qt/LModalGate.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"

namespace tessary::test {
namespace {

void PutBigEndian(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * (size - 1 - i)));
}
void PutLittleEndian(std::string& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// An empty disc image of 64 KiB: the header, an empty level-one table and an
// empty reference-count table, in 512-byte clusters.
std::string SmallQcow2() {
    std::string image(3 * 512, '\0');
    image.replace(0, 4, "QFI\xfb", 4);
    PutBigEndian(image, 4, 2, 4);        // version
    PutBigEndian(image, 20, 9, 4);       // cluster bits
    PutBigEndian(image, 24, 65536, 8);   // size
    PutBigEndian(image, 36, 1, 4);       // level-one entries
    PutBigEndian(image, 40, 512, 8);     // level-one table
    PutBigEndian(image, 48, 1024, 8);    // reference-count table
    PutBigEndian(image, 56, 1, 4);       // its clusters
    return image;
}

// A cabinet holding one stored file.
std::string SmallCab(const std::string& name, const std::string& data) {
    const std::uint64_t fileEntry = 16 + name.size() + 1, dataAt = 36 + 8 + fileEntry;
    std::string cab = "MSCF";
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, dataAt + 8 + data.size(), 4);  // cabinet size
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, 36 + 8, 4);  // first file entry
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, 0x0103, 2);  // version 1.3
    PutLittleEndian(cab, 1, 2);       // folders
    PutLittleEndian(cab, 1, 2);       // files
    PutLittleEndian(cab, 0, 6);       // flags, set id, cabinet number
    PutLittleEndian(cab, dataAt, 4);  // the folder's first data block
    PutLittleEndian(cab, 1, 2);       // one block
    PutLittleEndian(cab, 0, 2);       // stored
    PutLittleEndian(cab, data.size(), 4);
    PutLittleEndian(cab, 0, 4);
    PutLittleEndian(cab, 0, 2);
    PutLittleEndian(cab, 0x5a21, 2);  // date
    PutLittleEndian(cab, 0, 2);
    PutLittleEndian(cab, 0x20, 2);    // archive attribute
    cab += name;
    cab.push_back('\0');
    PutLittleEndian(cab, 0, 4);       // no checksum
    PutLittleEndian(cab, data.size(), 2);
    PutLittleEndian(cab, data.size(), 2);
    return cab + data;
}

class StartDocuments : public MainWindowFixture {
protected:
    struct Document {
        std::string name;  // as given to the window
        bool opens;
    };

    // Small documents of every kind the table covers, made by their tools.
    std::vector<Document> MakeDocuments() {
        auto run = [&](const std::string& command) {
            const ToolRun made = RunTool({"sh", "-c", command}, source);
            EXPECT_EQ(made.exitCode, 0) << command << ": " << made.errorOutput;
        };
        const std::string d = dir.path();
        run("tar cf - docs top.txt | bzip2 > '" + d + "/t.tbz' && cp '" + d + "/t.tbz' '" + d + "/t.tbz2'");
        run("tar cf - docs top.txt | xz > '" + d + "/t.txz'");
        run("printf '2.0\\n' > debian-binary && tar czf control.tar.gz top.txt && tar czf data.tar.gz docs && "
            "ar rc '" + d + "/x.deb' debian-binary control.tar.gz data.tar.gz");
        run("7zz a -bd -v2k '" + d + "/parts.7z' zeta.bin top.txt");
        EXPECT_TRUE(WriteFile(dir / "x.cab", SmallCab("hello.txt", "hello cab\n")));
        EXPECT_TRUE(WriteFile(dir / "x.qcow2", SmallQcow2()));
        EXPECT_TRUE(WriteFile(dir / "notes.txt", "not an archive\n"));
        return {{"t.tbz", true},  {"t.tbz2", true},  {"t.txz", true},   {"x.deb", true},
                {"x.cab", true},  {"x.qcow2", true}, {"parts.7z.001", true}, {"notes.txt", false}};
    }

    // The box the window shows for a file nothing reads, answered OK.
    static bool AskedNotSupported(const ScriptedAnswerer& answerer) {
        for (const AskedMessageBox& box : answerer.boxes()) {
            if (box.headline == "Not Supported" &&
                box.text == "The file is either corrupt or not supported by Tessary.")
                return true;
        }
        return false;
    }
};

TEST_F(StartDocuments, NamedAtTheStartOpensOrEndsTheProgramStartedForIt) {
    const std::vector<Document> documents = MakeDocuments();
    SettingsWriteStringCurrentUser("Settings", "ShowStartScreen", "0");
    for (const Document& document : documents) {
        SCOPED_TRACE(document.name);
        ScriptedAnswerer answerer;
        if (!document.opens) answerer.AnswerBox(1);
        window = std::make_unique<MainDialog>();
        LAppleEvent event;
        event.kind = LAppleEvent::Kind::OpenDocuments;
        event.documents = {dir / document.name};
        window->HandleAppleEvent(event);
        window->SetUpMainWindow();
        ASSERT_TRUE(WaitFor([&] { return window->shutDown || (window->startupWindowDecided && !window->documentsPending); }));
        if (document.opens) {
            EXPECT_EQ(std::string(window->currentArchivePath.c_str()), dir / document.name);
            EXPECT_FALSE(Rows().empty());
            EXPECT_FALSE(window->shutDown);
            EXPECT_TRUE(answerer.boxes().empty()) << answerer.boxes()[0].text;
        } else {
            EXPECT_TRUE(AskedNotSupported(answerer));
            EXPECT_TRUE(window->shutDown);
        }
        window.reset();
        RunPendingEvents();
    }
}

TEST_F(StartDocuments, HandedToARunningWindowOpensOrLeavesItsArchiveShown) {
    const std::vector<Document> documents = MakeDocuments();
    const std::string first = MakeArchive("first.zip");
    Start();
    ASSERT_TRUE(Open(first));
    for (const Document& document : documents) {
        SCOPED_TRACE(document.name);
        const std::string before = window->currentArchivePath.c_str();
        const std::vector<std::string> rowsBefore = Rows();
        ScriptedAnswerer answerer;
        if (!document.opens) answerer.AnswerBox(1);
        LInstanceRequest request;
        request.kind = LInstanceRequest::Kind::OpenDocuments;
        request.documents = {dir / document.name};
        window->HandleInstanceRequest(request);
        RunPendingEvents();
        EXPECT_FALSE(window->shutDown);
        ASSERT_NE(Top(), nullptr);
        EXPECT_TRUE(Top()->isVisible());
        if (document.opens) {
            EXPECT_EQ(std::string(window->currentArchivePath.c_str()), dir / document.name);
            EXPECT_FALSE(Rows().empty());
        } else {
            EXPECT_TRUE(AskedNotSupported(answerer));
            EXPECT_EQ(std::string(window->currentArchivePath.c_str()), before);
            EXPECT_EQ(Rows(), rowsBefore);
        }
    }
}

// A later start hands an archive over while a modal run is up (a question,
// or the progress window of an operation on the archive shown): the window's
// archive does not change under it, and the handed-over archive opens once
// the run has ended.
TEST_F(StartDocuments, HandedOverDuringAModalRunOpensOnceItEnds) {
    const std::string first = MakeArchive("first.zip");
    const std::string second = MakeArchive("second.zip", {"top.txt"});
    Start();
    ASSERT_TRUE(Open(first));
    QWidget modal;
    LModalGate::Instance().Begin(&modal);
    LInstanceRequest request;
    request.kind = LInstanceRequest::Kind::OpenDocuments;
    request.documents = {second};
    window->HandleInstanceRequest(request);
    RunPendingEvents();
    EXPECT_EQ(std::string(window->currentArchivePath.c_str()), first);
    LModalGate::Instance().End(&modal);
    EXPECT_TRUE(WaitFor([&] { return std::string(window->currentArchivePath.c_str()) == second; }));
    EXPECT_EQ(Rows(), std::vector<std::string>{"top.txt"});
}

// A later start hands an archive over while the window opens the one its own
// start named (read ahead, and waited for): that open ends with its archive,
// and the handed-over one opens after it instead of being dropped.
TEST_F(StartDocuments, HandedOverDuringAnOpenOpensAfterIt) {
    const std::string first = MakeArchive("first.zip");
    const std::string second = MakeArchive("second.zip", {"top.txt"});
    Start();
    QXHoldEarlyListings(true);
    QXStartEarlyListing(first.c_str());
    // Runs within the open's wait for the read, as a hand-off from the
    // single-instance socket does; then lets the read go.
    bool handedOver = false;
    LPostToMainQueue([&] {
        LInstanceRequest request;
        request.kind = LInstanceRequest::Kind::OpenDocuments;
        request.documents = {second};
        window->HandleInstanceRequest(request);
        handedOver = true;
        QXHoldEarlyListings(false);
    });
    const bool opened = window->OpenArchiveAtStartup(first.c_str());
    QXHoldEarlyListings(false);
    ASSERT_TRUE(handedOver);
    EXPECT_TRUE(opened);
    EXPECT_EQ(std::string(window->currentArchivePath.c_str()), first);
    EXPECT_TRUE(WaitFor([&] { return std::string(window->currentArchivePath.c_str()) == second; }));
    EXPECT_EQ(Rows(), std::vector<std::string>{"top.txt"});
}

}  // namespace
}  // namespace tessary::test
