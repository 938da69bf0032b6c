#pragma once
// The installer language offer: on a system whose language has a localized
// edition of the program, the first page of the install wizard offers to
// download that edition instead of going on in English. The localized
// edition comes from the component server ("tessary_<code>i.zip", checked
// against the manifest, holding the folder "Tessary_i" laid out as a
// prefix); without a configured server the offer is not available and the
// page is not shown.

#include <cstdint>

#include "foundation/threads/LTaskResult.h"
#include "ui/framework/LWizard.h"

class LWaitable;

struct InstallerLanguageRow {
    const char* code;     // two capital letters
    const char* version;  // the localized edition's version
    const char* component;  // its name on the component server
};

struct InstallerLanguageTexts {
    const char* question;
    const char* downloadButton;  // "%s": the version
    const char* progressTitle;
    const char* progressStatus;
};

inline constexpr int kInstallerLanguageRows = 14;
const InstallerLanguageRow* InstallerLanguageTable();
// The four texts of a language ("de", "JP", ...), or null.
const InstallerLanguageTexts* GetInstallerLanguageTexts(const char* language);
// "ja" is "jp", "zh" is "cn"; the row of that code, kept only when the
// language has texts.
const InstallerLanguageRow* FindInstallerLanguage(const char* systemLanguage);
// The row offered for a system language: none for "en" and the excluded
// "ru", "pt" and "zh".
const InstallerLanguageRow* InstallerLanguageOffer(const char* systemLanguage);
// The system's language code from the locale environment ("en" when none).
void LGetSystemLanguageCode(char* out3);

inline constexpr std::int32_t kLanguageQuestionId = 1001;
inline constexpr std::int32_t kLanguageDownloadId = 1002;
inline constexpr std::int32_t kLanguageContinueId = 1003;
inline constexpr const char* kLanguageContinueText = "Continue installing English (v 12.00)";

class LInstallerLanguagePage : public LWizardPage {
public:
    // Takes the system's language unless one is given (tests).
    explicit LInstallerLanguagePage(const char* language = nullptr);
    // A row was found and the component server can deliver it.
    bool Offers() const { return row != nullptr; }
    void OnInitDialog() override;
    void OnSetActive() override;
    void OnKillActive() override;
    bool OnCancel() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;

    const InstallerLanguageRow* row = nullptr;
    bool continueRequested = false;
    bool localizedChosen = false;
};

// Downloads, checks and unpacks the localized edition into a private folder
// of the caches and starts it: Done, Cancelled, Failed.
LTaskResult InstallLocalizedVersion(LWaitable& progress, const InstallerLanguageRow& row);
