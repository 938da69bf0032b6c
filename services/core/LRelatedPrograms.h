#pragma once
// The maker's other programs that the archiver offers to install (the
// related programs): their table, whether one is installed, whether the user
// may install the programs that need an administrator, and the download and
// install of one program from the component server.
//
// A related program is a bundle folder named after its full name, installed
// into the user's prefix as <prefix>/opt/<full name>, with a desktop entry
// named after its identifier ("com.orvelsoftware.<domain>.desktop") in the
// applications folder of the prefix, through which the desktop and
// LFindInstalledApplication find it. The component server hands it out as
// "<application name>i.zip" holding the bundle folder, whose top holds the
// bundle's own desktop entry (its Exec relative to the bundle).

#include <cstdint>
#include <sys/types.h>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct RelatedProgramRow {
    const char* fullName;         // the title; the bundle's name and its desktop entry's Name
    const char* applicationName;  // the short name the component server knows
    const char* webWord;          // a leading '+': the main web host, else the second one
    std::uint8_t state;           // bit 7 listed on the current page, bit 6 chosen
    const char* description;
    bool needsAdministrator;
};

inline constexpr std::uint8_t kRelatedRowListed = 0x80;
inline constexpr std::uint8_t kRelatedRowChosen = 0x40;
inline constexpr int kRelatedProgramRows = 6;

// The rows in offer order, ended by an all-zero row.
RelatedProgramRow* RelatedProgramsTable();
// The row of a related program by its application name (exact); null for
// any other name.
const RelatedProgramRow* LFindRelatedProgramRow(const char* applicationName);

// The table of the maker's programs: the related programs, then the programs
// of the suite. Each row has a short name, a full name, a web-page word and a
// key name (the name its own settings are kept under: the short name in
// lower case).
// The full name of the row whose short name is the text (exact, case
// matters); the text itself when no row has it.
const char* LRelatedProgramFullName(const char* shortName);
// The web-page word or the key name of the row whose full name is the text,
// into the buffer; without such a row the text in lower case. The buffer
// holds kLShortStringSize bytes.
void LRelatedProgramWebWord(char* out, const char* fullName);
void LRelatedProgramKeyName(char* out, const char* fullName);
// Clears the two high state bits of every row (each layout does).
void ResetRelatedProgramStates();

// A desktop entry of the program's full name is found; for a program of the
// suite (services/suite), one named after its installer name or short name.
bool IsRelatedProgramInstalled(const char* applicationName);
// Root, or a member of "sudo", "wheel" or "admin".
bool IsUserAdministrator();
bool IsAdministratorGroupName(const char* group);
// Test hook: 0 or 1 answers IsUserAdministrator so; -1 asks the system.
void LSetUserAdministratorForTesting(int answer);
// The rows counted in order (administrator rows only for administrators),
// each missing one adds 1; the count stops at 4.
int CountMissingRelatedPrograms();
// The row's page on the maker's web site: "http://<host>/<page word>".
bool RelatedProgramWebPage(const RelatedProgramRow& row, LShortString& url);

// The user's install prefix ($HOME/.local); tests may name another.
bool LGetUserInstallPrefix(LShortString& prefix);
void LSetUserInstallPrefixForTesting(const char* prefix);
// The folder of desktop entries for a prefix: $XDG_DATA_HOME/applications
// for the user's prefix, <prefix>/share/applications for any other.
bool LApplicationEntriesFolder(const char* prefix, LShortString& folder);
// Makes the folder with its parents unless it is there; true when it is a
// folder afterwards.
bool LEnsureFolder(const char* path, mode_t mode);
// Tells the desktop that the entries of the folder changed
// (update-desktop-database, and update-mime-database for a prefix's MIME
// folder, when installed). Results are ignored.
void LRefreshDesktopDatabases(const char* entriesFolder);

// What install on demand says when no component server is configured.
inline constexpr const char* kInstallOnDemandNotAvailable =
    "Install on demand is not available: no component server is configured.";

// What the install asks for: the reserved word, the application name, the
// reserved text and the installer tag ("rp" related programs, "su" suite).
struct InstallOnDemandRequest {
    std::uintptr_t reserved = 0;
    const char* applicationName = "";
    const char* reservedText = "";
    const char* installerTag = "";
};

// Downloads and installs one related program unless it is installed: the
// zip is checked against the manifest's digest before it is unpacked, its
// entries may not leave the unpack folder, and the bundle takes the place of
// an earlier one only once whole (a failure or cancel leaves the earlier
// installation working and no partial folder). With an installer tag the
// installed program's settings get "Software"/"InstalledBy" and
// "Software"/"InstallerSVar". Done, Cancelled, Failed (reported as not
// available without a component server).
LTaskResult DownloadInstallOnDemandComponent(LWaitable& observer, const InstallOnDemandRequest& request);
