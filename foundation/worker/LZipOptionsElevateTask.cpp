#include "foundation/worker/LZipOptionsElevateTask.h"

#include "foundation/settings/Settings.h"
#include "foundation/worker/LWorkerChannel.h"

int LZipOptionsElevateTask::Run(LWorkerChannel& channel) {
    unsigned char value = 0;
    if (!channel.ReadInput(&value, 1)) {
        // A parent that closed its end before sending the byte gets a failure reply carrying the
        // (unset) byte, as every other failure of this task does.
        channel.SendResult(2, &value, 1);
        return 2;
    }
    channel.SetIndeterminate();
    if (!SettingsWriteStringCurrentUser("Settings", "EnableRightClickContext", value ? "1" : "0")) {
        channel.ReportError("The setting \"EnableRightClickContext\" could not be stored.");
        channel.SendResult(2, &value, 1);
        return 2;
    }
    channel.SendResult(0, &value, 1);
    return 0;
}
