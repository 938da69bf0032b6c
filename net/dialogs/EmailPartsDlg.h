#pragma once
// EmailPartsDlg: "Sending Split Archive" asks whether the parts of a split
// archive go in one e-mail or one e-mail each.

#include <cstdint>
#include <string>

#include "ui/framework/LDialog.h"

enum : std::int32_t {
    kEmailPartsSummary = 102,
    kEmailPartsQuestion = 104,
    kEmailPartsGroup = 106,
    kEmailPartsTogether = 107,
    kEmailPartsOnePerPart = 108,
};

class EmailPartsDlg : public LDialog {
public:
    explicit EmailPartsDlg(std::string summary) : summary_(std::move(summary)) {}

    // Runs modally over the owner view's window; true for OK with a choice.
    bool Run(LNativeView* ownerView);
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);
    void OnInitDialog() override;
    bool OnOK() override;
    void OnHelp() override;

    bool sendTogether = false;
    bool onePerPart = false;

private:
    std::string summary_;
};
