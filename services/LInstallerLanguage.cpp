/*
 * Offers the edition in the user's language, downloads it and starts it. LGetSystemLanguageCode
 * takes a code from the environment, InstallerLanguageOffer turns it into a table row or null, and
 * the wizard page shows that row. The download button opens a LanguageDownload dialog whose Run
 * calls InstallLocalizedVersion. A null row means that there is no offer, and the page then stays
 * empty. localizedChosen tells the code that opened the wizard that the other edition has taken
 * over.
 */
#include "services/LInstallerLanguage.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/components/LComponentInstall.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LPrivateCacheFolder.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/text/LString.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LModalDialog.h"
#include "ui/framework/LPixelRounding.h"

namespace {

// A row alone does not make an offer: SV, NO, PT and PL have no entry in kTexts, so
// FindInstallerLanguage answers null for them.
const InstallerLanguageRow kRows[kInstallerLanguageRows] = {
    {"EN", "11.17", "tessary_en"}, {"DE", "11.11", "tessary_de"}, {"ES", "11.30", "tessary_es"},
    {"FR", "11.09", "tessary_fr"}, {"JP", "11.10", "tessary_jp"}, {"CN", "11.07", "tessary_cn"},
    {"IT", "11.11", "tessary_it"}, {"KO", "11.12", "tessary_ko"}, {"RU", "9.25", "tessary_ru"},
    {"NL", "11.22", "tessary_nl"}, {"SV", "11.21", "tessary_sv"}, {"NO", "8.33", "tessary_no"},
    {"PT", "11.19", "tessary_pt"}, {"PL", "8.33", "tessary_pl"},
};

struct LanguageTexts {
    const char* language;
    InstallerLanguageTexts texts;
};

// The second text of an entry is a format that receives the version, so a new entry needs exactly
// one %s there.
const LanguageTexts kTexts[] = {
    {"cn", {"您希望下载并安装中文版本Tessary?", "下载并使用中文安装(v %s)", "正在下载安装文件", "正在下载中文安装文件"}},
    {"de",
     {"Möchten Sie die deutsche Version von Tessary herunterladen und installieren?",
      "Auf Deutsch (V %s) herunterladen und installieren", "Installer wird heruntergeladen",
      "Deutscher Installer wird heruntergeladen"}},
    {"en",
     {"Would you like to download and install the English version of Tessary?",
      "Download and install in English (v %s)", "Downloading Installer", "Downloading English installer"}},
    {"es",
     {"¿Desea descargar e instalar la versión de Tessary en Español?", "Descargar e instalar en Español (v %s)",
      "Descargando instalador", "Descargando instalador en Español"}},
    {"fr",
     {"Souhaitez-vous télécharger et installer la version française de Tessary?",
      "Télécharger et installer en français (v %s)", "Téléchargement du fichier d'installation",
      "Téléchargement du fichier d'installation version française"}},
    {"it",
     {"Si desidera scaricare e installare la versione Italiana di Tessary?", "Scarica e installa in Italiano (v %s)",
      "Scaricamento file di installazione in corso", "Scaricamento file di installazione in Italiano in corso"}},
    {"jp",
     {"日本語版のTessaryをダウンロードしてインストールしますか？", "日本語版をダウンロードしてインストールする (v %s)",
      "インストーラをダウンロード中", "日本語版インストーラをダウンロード中"}},
    {"ko",
     {"Tessary 다운로드 및 설치를 한글 버전으로 하시겠습니까?", "다운로드 및 설치를 한글 (v %s)", "설치자 다운로딩",
      "한글 설치자 다운로딩"}},
    {"nl",
     {"Wilt u de Nederlandse versie van Tessary downloaden en installeren?",
      "Downloaden en installeren in het Nederlands (v %s)", "Installatieprogramma downloaden",
      "Nederlands installatieprogramma downloaden"}},
    {"ru",
     {"Хотите скачать и установить русскую версию Tessary?", "Скачать и установить на русском (v %s)",
      "Загрузка установщика", "Загрузка русскоязычного установщика"}},
};

// Compared with the system's own code, before "zh" is turned into "cn": a Chinese system gets no
// offer here although the tables have its row and texts.
constexpr const char* kExcluded[] = {"ru", "pt", "zh"};

bool ComponentServerConfigured() {
    LComponentSource* source = LGetComponentSource();
    return source != nullptr && source->IsConfigured();
}

class LanguageDownload : public LModalDialog {
public:
    LanguageDownload(const InstallerLanguageTexts& texts, const InstallerLanguageRow& row)
        : LModalDialog(texts.progressTitle), texts_(texts), row_(row) {}
    bool Run() override {
        SetStatusText(texts_.progressStatus, 0);
        result = InstallLocalizedVersion(*this, row_);
        return result == LTaskResult::Done;
    }
    // Failed from the start, so a dialog that ends without a finished Run is not taken for a
    // success.
    LTaskResult result = LTaskResult::Failed;

private:
    // References only: both objects must outlive the dialog. The page passes entries of the static
    // tables.
    const InstallerLanguageTexts& texts_;
    const InstallerLanguageRow& row_;
};

}  // namespace

const InstallerLanguageRow* InstallerLanguageTable() { return kRows; }

const InstallerLanguageTexts* GetInstallerLanguageTexts(const char* language) {
    if (language == nullptr) return nullptr;
    for (const LanguageTexts& entry : kTexts) {
        // Case is ignored, so the "DE" of a table row finds the "de" of the texts.
        if (strcasecmp(entry.language, language) == 0) return &entry.texts;
    }
    return nullptr;
}

const InstallerLanguageRow* FindInstallerLanguage(const char* systemLanguage) {
    if (systemLanguage == nullptr) return nullptr;
    const char* code = systemLanguage;
    // The tables say "jp" and "cn" where a system locale such as ja_JP or zh_CN begins with "ja"
    // or "zh".
    if (std::strcmp(code, "ja") == 0) code = "jp";
    if (std::strcmp(code, "zh") == 0) code = "cn";
    for (const InstallerLanguageRow& row : kRows) {
        if (strcasecmp(row.code, code) == 0) return GetInstallerLanguageTexts(code) ? &row : nullptr;
    }
    return nullptr;
}

const InstallerLanguageRow* InstallerLanguageOffer(const char* systemLanguage) {
    // English gets no offer, although the table has a row for it.
    if (systemLanguage == nullptr || std::strcmp(systemLanguage, "en") == 0) return nullptr;
    for (const char* excluded : kExcluded) {
        if (std::strcmp(systemLanguage, excluded) == 0) return nullptr;
    }
    return FindInstallerLanguage(systemLanguage);
}

void LGetSystemLanguageCode(char* out3) {
    // out3 must have room for three bytes. "en" stays when no variable gives a two-letter code.
    std::strcpy(out3, "en");
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The first variable that is not empty decides, even when it gives no code: LC_ALL=C
        // answers "en" although LANG is de_DE.UTF-8.
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == 0) continue;
        // "de_DE.UTF-8" gives "de", while a three-letter language such as "fil_PH" fails the third
        // test. The tests run in order, so a text of one character is not read past its end.
        if (std::isalpha(static_cast<unsigned char>(value[0])) && std::isalpha(static_cast<unsigned char>(value[1])) &&
            !std::isalpha(static_cast<unsigned char>(value[2])) && std::strcmp(value, "C") != 0) {
            out3[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
            out3[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(value[1])));
            out3[2] = 0;
        }
        return;
    }
}

LInstallerLanguagePage::LInstallerLanguagePage(const char* language) {
    char code[3] = {};
    if (language == nullptr) {
        LGetSystemLanguageCode(code);
        // code may go at the end of the constructor, because row points into the static table and
        // not at this text.
        language = code;
    }
    // Without a component server the localized edition cannot come.
    if (ComponentServerConfigured()) row = InstallerLanguageOffer(language);
}

void LInstallerLanguagePage::OnInitDialog() {
    if (row == nullptr) return;
    const InstallerLanguageTexts* texts = FindInstallerLanguage(row->code) ? GetInstallerLanguageTexts(row->code) : nullptr;
    if (texts == nullptr) return;
    LShortString download;
    // The version goes into the button text: the German row gives "Auf Deutsch (V 11.11)
    // herunterladen und installieren".
    download.Format(texts->downloadButton, row->version);
    AddStaticText(kLanguageQuestionId, texts->question);
    LCommandLinkButtonCreate(this, kLanguageDownloadId, download.c_str(), "");
    LCommandLinkButtonCreate(this, kLanguageContinueId, kLanguageContinueText, "");
    std::int32_t width = 0, height = 0;
    LWindowGetSize(this, &width, &height);
    const double v = dialogUnitY, h = dialogUnitX;
    const std::int32_t m = LRoundToPixels(2 * h);
    // The margin is taken off on both sides: a width of 325 with a margin of 10 leaves 305.
    const std::int32_t w = width - 2 * m;
    const std::int32_t y1 = LRoundToPixels(0.94 * v);
    // Measured for the width the text will really have, since a longer translation wraps into more
    // lines and must push the buttons down.
    const std::int32_t textHeight = MeasureTextHeight(kLanguageQuestionId, texts->question, w);
    PlaceControl(kLanguageQuestionId, m, y1, w, textHeight);
    // If 0.94 * v rounds to 15 and the text is 40 high, the first button starts at 15 + 40 + 30 =
    // 85.
    const std::int32_t y2 = y1 + textHeight + 2 * LRoundToPixels(0.94 * v);
    const std::int32_t b = 2 * LRoundToPixels(1.23 * v);
    PlaceControl(kLanguageDownloadId, m, y2, w, b);
    PlaceControl(kLanguageContinueId, m, y2 + b + LRoundToPixels(0.59 * v), w, b);
    // The offer is answered by one of its two buttons; the window has no
    // close button that would leave it unanswered.
    LWindowSetClosable(wizard != nullptr ? static_cast<LWindow*>(wizard) : this, false);
}

void LInstallerLanguagePage::OnSetActive() {
    // The page's own two buttons take the place of these; OnKillActive brings them back for the
    // page that follows.
    ShowCancelButton(false);
    ShowNextButton(false);
    // Makes up for a click on the continue button that came too early to move on. The flag is
    // cleared, so the click counts once.
    if (continueRequested && wizard && wizard->IsAlive()) {
        continueRequested = false;
        nextWhenShown = true;
    }
}

void LInstallerLanguagePage::OnKillActive() {
    ShowCancelButton(true);
    ShowNextButton(true);
}

bool LInstallerLanguagePage::OnCancel() {
    LMessageBoxParams box;
    box.Init(view, "This will cancel your Tessary installation.", "Exit Setup");
    box.button1.Set("Continue Install");
    box.button2.Set("Don't Install");
    return LMessageBox(box) != 1;
}

void LInstallerLanguagePage::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id == kLanguageContinueId) {
        EnableNextButton(true);
        // Moving on needs a page that is shown and a living wizard; otherwise the wish is kept for
        // OnSetActive.
        if (shown && wizard && wizard->IsAlive()) {
            ShowNextButton(true);
            wizard->GoNext();
        } else {
            continueRequested = true;
        }
        return;
    }
    if (id == kLanguageDownloadId && row != nullptr) {
        // Taken back below when the download fails or is cancelled. If it stayed set,
        // RunFirstRunInstallStep would end the program with no other edition running.
        localizedChosen = true;
        const InstallerLanguageTexts* texts = GetInstallerLanguageTexts(row->code);
        if (texts == nullptr) return;
        LanguageDownload download(*texts, *row);
        // Returns when the dialog is closed, so the result can be read right after it.
        download.DoModal(wizard ? wizard->view : view);
        if (download.result == LTaskResult::Done && wizard && wizard->IsAlive()) {
            ShowFinishButton(true);
            wizard->Finish();
        } else {
            localizedChosen = false;
        }
        return;
    }
    LWizardPage::OnCommand(id, detail);
}

LTaskResult InstallLocalizedVersion(LWaitable& progress, const InstallerLanguageRow& row) {
    LPrivateCacheFolder download;
    if (!download.Create()) return LTaskResult::Failed;
    const std::string zip = std::string(download.Path()) + "/Installer.zip";
    const LTaskResult fetched = LFetchVerifiedComponent(progress, row.component, zip.c_str());
    // A cancelled download is the user's own choice and is passed on without an error message.
    if (fetched == LTaskResult::Cancelled) return LTaskResult::Cancelled;
    if (fetched != LTaskResult::Done) {
        progress.ReportError("The installer could not be downloaded.");
        return LTaskResult::Failed;
    }
    if (!UnzipToFolder(zip.c_str(), download.Path())) return LTaskResult::Failed;
    const std::string edition = std::string(download.Path()) + "/Tessary_i";
    const std::string unpackedProgram = edition + "/bin/tessary";
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the program's place is refused, as is an
    // archive without the program. Nothing is copied before this test.
    if (lstat(unpackedProgram.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return LTaskResult::Failed;
    // The edition runs from a second private folder, which stays.
    LShortString caches;
    if (!GetCachesFolder(caches)) return LTaskResult::Failed;
    std::string second = std::string(caches.c_str()) + "/0XXXXXX";
    // mkdtemp replaces the six X in place, so it needs writable text, and makes a new folder that
    // only the user can enter.
    if (mkdtemp(second.data()) == nullptr) return LTaskResult::Failed;
    const std::string target = second + "/Tessary";
    if (!LCopyFolderTree(edition.c_str(), target.c_str())) return LTaskResult::Failed;
    const std::string program = target + "/bin/tessary";
    // Gives the program its execute permission whatever the archive carried; without it the start
    // below would fail.
    chmod(program.c_str(), 0755);
    LToolCommand command({program});
    // Done means that the edition was started, not that it has ended. Other results, cancelled
    // among them, become Failed.
    return RunShellCommandDetached(nullptr, command, 0, nullptr) == LTaskResult::Done ? LTaskResult::Done
                                                                                       : LTaskResult::Failed;
}
