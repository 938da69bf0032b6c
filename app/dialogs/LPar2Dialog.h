#pragma once
// LPar2Dialog: the "Par2 Manager" window. It offers, for the current
// archive, to create par2 recovery files (with a default or custom
// redundancy and block count), to verify the archive against them, or to
// repair it. The window keeps its LPar2DialogModel in step with the
// controls; OK hands over to the model, which checks the choices, shows the
// messages and runs the operation in the "PAR2" progress task. The window
// stays open only while a custom field needs correcting. Main thread only.

#include "archive/par2/LPar2DialogModel.h"
#include "ui/framework/LDialog.h"

class LPar2Dialog : public LDialog {
public:
    explicit LPar2Dialog(const char* archivePath) : model_(archivePath) {}

    // Runs the dialog modally over the owner view's window; true when it
    // closed through OK (whatever the operation's outcome).
    bool Run(LNativeView* ownerView);
    // A repair ran and ended done: the main window reloads the archive.
    bool Repaired() const { return model_.Repaired(); }
    const LPar2DialogModel& Model() const { return model_; }

    void OnInitDialog() override;
    void UpdateControls() override;
    bool OnOK() override;

private:
    // Makes the controls at their places (points from the origin).
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);
    // Reads the radio buttons, lists and fields into the model's choices.
    void ReadControls();

    LPar2DialogModel model_;
};
