/*
 * Answers a component's version text: ResolveComponentPath decides whether it is present at all,
 * and only then is the version that RecordComponentVersion stored read, with a fixed text as
 * fallback.
 */
#include "foundation/components/LComponentVersionText.h"

#include "foundation/components/LComponentInstall.h"
#include "foundation/components/LComponents.h"
#include "foundation/settings/SharedSettings.h"

void GetComponentVersionText(const char* component, LShortString& version) {
    LShortString path;
    if (component == nullptr || !ResolveComponentPath(component, path)) {
        version.Set("0.0");
        return;
    }
    char recorded[kLShortStringSize] = {};
    SharedSettingsRead(kComponentVersionsSection, component, "", recorded);
    version.Set(recorded[0] != 0 ? recorded : "1.0");
}
