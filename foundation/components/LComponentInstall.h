#pragma once
// Install on demand: a missing component fetched from the component server
// and installed into the user's components folder
// ($XDG_DATA_HOME/Orvel Software/Components).
//
// The server is the network layer's (it installs its LComponentSource at
// start-up) and is used only when one is configured; otherwise missing
// components are reported with the Debian package that provides them. A
// download is checked against the SHA-256 the server's manifest lists
// before anything is unpacked; the zip is unpacked into a private staging
// folder, may hold only plain files and folders, and its item is moved into
// place with modes 0755 (folders and programs) and 0644 (other files).
// One download runs at a time across all of the user's processes.

#include <string>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

// The component server, as the download needs it.
class LComponentSource {
public:
    virtual ~LComponentSource() = default;
    // True when a component server is configured.
    virtual bool IsConfigured() = 0;
    // Fetches the component's zip into zipPath (replacing it only when whole)
    // and answers the SHA-256 that the server's manifest lists for it:
    // LTaskResult::Done, LTaskResult::Cancelled or LTaskResult::Failed.
    virtual LTaskResult FetchComponent(LWaitable& progress, const char* name, const char* zipPath,
                                       std::string& sha256) = 0;
    // The component's version as the server states it; false when unknown.
    virtual bool FetchVersion(const char* name, double& version) = 0;
};

// Installs the source (null: none) and answers the one it replaces.
LComponentSource* LSetComponentSource(LComponentSource* source);
LComponentSource* LGetComponentSource();

// The name of the cross-process download lock.
inline constexpr const char* kComponentDownloadLockName = "com.orvelsoftware.LProcessDownloadAndInstallComponent";
// The section of the shared settings file that holds the installed versions.
inline constexpr const char* kComponentVersionsSection = "ComponentVersions";

// Waits for the download lock (in slices, so a cancel ends the wait), then
// downloads and installs the component unless it is present by then. Status
// line 0 "Download install-on-demand", line 1 the name. Answers LTaskResult::Done
// with path filled when the component is present afterwards,
// LTaskResult::Cancelled, or LTaskResult::Failed (reported as "Error downloading
// component <name>" when the download or the install failed).
LTaskResult DownloadAndInstallComponent(LWaitable& progress, const char* name, LShortString& path);

// Fetches the component's zip into zipPath and checks it against the digest
// the server's manifest lists; a zip that does not match is deleted before
// anyone can unpack or run it (Failed). LTaskResult::Done, Cancelled or
// Failed; Failed without a configured server.
LTaskResult LFetchVerifiedComponent(LWaitable& progress, const char* name, const char* zipPath);

// Unpacks every entry of the zip into the folder (which exists) with the
// unzip run of LZipToolCommand (Init, RunUnzip). Each stored
// name goes through the extractors' entry-path check (LNormalizeEntryName)
// first: one that would leave the folder (a ".." part, a drive) refuses the
// whole zip before anything is written. Afterwards the tree may hold only
// plain files and folders (a stored link refuses it too). False on refusal
// or when the tool failed; the caller deletes the folder.
bool UnzipToFolder(const char* zipPath, const char* folder);

// Gives the entry below the parent folder the installed modes: 0755 for
// folders and programs, 0644 for other files, walking without following
// anything. False when the tree holds anything but plain files and folders.
bool LSetInstalledModes(int parentFd, const char* entry);

// Unpacks the zip and moves its item named after the component into the
// components folder; deletes the zip when asked. LTaskResult::Done or
// LTaskResult::Failed (nothing is left behind on failure).
LTaskResult InstallDownloadedComponent(const char* name, const char* zipPath, bool deleteZip);

// Asks the server for the component's version and stores it as "%.2f" under
// kComponentVersionsSection of the shared settings file; nothing is stored
// when that fails.
void RecordComponentVersion(const char* name);
