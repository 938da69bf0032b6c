#pragma once
// Converting an archive into another type: everything it holds is extracted
// into a private folder, a new archive of the target type is made from that
// tree by the engine that writes the type (zip: the zip engine; 7z, tgz, tar,
// wim: the 7-Zip tool; arj: the arj tool), given the source's password when
// one is to be carried over, and moved to the target path. The Convert dialog
// runs the steps one by one inside its progress tasks; LConvertArchiveFile
// runs them all for the command words.

#include <memory>

#include "foundation/files/LPrivateCacheFolder.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LArchiveBase;
class LWaitable;

// The types an archive converts to.
inline constexpr const char* kConvertTargetExtensions[] = {".zip", ".7z", ".tgz", ".wim", ".tar", ".arj"};

// True when the extension (with its dot) is one of them, compared without
// regard to case.
bool LIsConvertTargetExtension(const char* extension);

// A new, empty archive object for the target type at the path, ready to be
// filled with LFillArchiveFromFolder; null for another type or when its tool
// is missing (errorText then says why).
std::unique_ptr<LArchiveBase> LMakeConvertTarget(const char* path, LShortString& errorText);

// Adds every file and folder below the folder to the new archive under their
// paths relative to it: Done, Cancelled or Failed (errorText says why).
LTaskResult LFillArchiveFromFolder(LWaitable& progress, LArchiveBase& target, const char* folder,
                                   LShortString& errorText);

// Where a converted archive ended up.
enum class LConvertPlacement {
    Placed,        // at the target path (a file there was replaced)
    KeptElsewhere, // the target could not be written: keptPath names where it is now
    Failed,        // nowhere but where it was built
};

// Moves the built archive to the target path; when that fails, to a free
// name for the target's file name in the user's Documents folder.
LConvertPlacement LPlaceConvertedArchive(const char* builtPath, const char* targetPath, LShortString& keptPath);

// One conversion, step by step, each step Done, Cancelled or Failed with
// errorText saying why. The work lies in private folders that go with the
// object.
class LArchiveConversion {
public:
    // The private folders, and the new archive's place among them, for the
    // target path (whose extension names the type).
    LTaskResult Prepare(const char* targetPath);
    // Extracts everything the source holds (its password set when it has
    // one) with its own extraction, which runs its progress task over the
    // source's owner.
    LTaskResult Extract(LArchiveBase& source);
    // Makes the new archive from the extracted tree.
    LTaskResult Build(LWaitable& progress);
    // Puts the password on the new archive (nothing for an empty password or
    // a type without passwords).
    LTaskResult Encrypt(LWaitable& progress, const char* password);
    // Moves the new archive to the target (see LPlaceConvertedArchive).
    LConvertPlacement Place(LShortString& keptPath);
    // Moves the new archive to the target and nowhere else: true when it is
    // there; otherwise it stays where it was built.
    bool PlaceAtTarget();

    const char* BuiltPath() const { return builtPath_.c_str(); }
    const char* TreePath() const { return tree_.c_str(); }  // where the source is extracted
    LShortString errorText;

private:
    LPrivateCacheFolder extracted_;
    LPrivateCacheFolder built_;
    LShortString target_;
    LShortString tree_;
    LShortString builtPath_;
    std::unique_ptr<LArchiveBase> archive_;
};

// The whole conversion of the open archive (its password set when it has
// one) to the target path, whose extension names the type, for work without
// anybody to tell of another place: Done (the file is at the target, named
// by convertedPath), Cancelled or Failed (errorText says why); nothing is
// left anywhere unless Done. With carryPassword the
// new archive is encrypted with it before it is moved to the target.
LTaskResult LConvertArchiveFile(LWaitable& progress, LArchiveBase& source, const char* targetPath,
                                const char* carryPassword, LShortString& convertedPath, LShortString& errorText);
