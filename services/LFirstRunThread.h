#pragma once
// The first-run thread: while the install wizard runs it stores the referral
// id shipped with the program ("resources/ref.txt" -> "Software"/"Ref" and
// the shared settings), copies the install resources into the shared folder
// and asks the maker's referral server once for the referral data
// ("Software"/"RefData", "Software"/"InstCountry"). It touches only settings
// and files.

#include "foundation/threads/LThreadOwner.h"
#include "foundation/threads/LTaskResult.h"

class LFirstRunThread : public LThreadOwner {
public:
    ~LFirstRunThread() override { SignalStopAndWait(); }
    void Run() override;
};

void StoreReferralId();
// Copies <resources>/install into the shared folder when it exists.
void CopyInstallResources();
LTaskResult DownloadReferralData(LWaitable& observer);
// Reads the reply of the referral request into the settings; false when it
// is not a 200 reply.
bool StoreReferralReply(const char* reply);
// The installer names looked for in the downloads folder, in order.
inline constexpr const char* kInstallerDownloadNames =
    "tessary.zip,Tessary.zip,tessary-linux.zip,tessary.zip,Tessary-12.00.zip,tessary_x64.zip,Tessary.zip";
