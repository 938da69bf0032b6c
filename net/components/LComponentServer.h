#pragma once
// The component server of install on demand, reached over HTTPS only at the
// endpoint table's "components" host, and when a download from it fails at
// the "components2" host (both none by default); a component's version is
// asked of the server that served it:
//   https://<host>/components/linux/SHA256SUMS             the manifest
//   https://<host>/components/linux/<name>i.zip            a component
//   https://<host>/versions/components/<name>_linux.txt    "version=<number>"
// The manifest holds one "<sha256>  <file name>" line per file, as sha256sum
// writes it.

#include <string>

#include "foundation/components/LComponentInstall.h"
#include "foundation/threads/LTaskResult.h"

class LComponentServer final : public LComponentSource {
public:
    bool IsConfigured() override;
    LTaskResult FetchComponent(LWaitable& progress, const char* name, const char* zipPath,
                               std::string& sha256) override;
    bool FetchVersion(const char* name, double& version) override;

    // The digest the manifest text lists for the file; false when none.
    static bool FindInManifest(const std::string& manifest, const std::string& fileName, std::string& sha256);

private:
    // The manifest and the component from one server (an endpoint name).
    static LTaskResult FetchComponentFrom(const char* server, LWaitable& progress, const char* name,
                                          const char* zipPath, std::string& sha256);
    // The component's version as one server states it.
    static bool FetchVersionFrom(const char* server, const char* name, double& version);

    const char* served_ = nullptr;  // the server of the last download, none before one
};

// Makes the component server the source of install on demand.
void LInstallComponentServer();
