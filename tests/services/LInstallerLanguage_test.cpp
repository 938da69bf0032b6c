// The installer language offer: the 14-row table, the texts of the ten
// languages that have them and which system languages are offered.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/LInstallerLanguage.h"

namespace {

// Checks the installer language table, the texts found by language code, and the row offered for a
// system language. The first test compares table rows by position with two parallel arrays, then
// looks up the texts by lower-case and by upper-case code. The second test goes from a system
// language to the offered row, and ends with the plain lookup to show that a row can exist without
// being offered. The tests set nothing up and share no state.
TEST(InstallerLanguage, TheTableAndTheTextsOfEachLanguage) {
    const char* codes[] = {"EN", "DE", "ES", "FR", "JP", "CN", "IT", "KO", "RU", "NL", "SV", "NO", "PT", "PL"};
    const char* versions[] = {"11.17", "11.11", "11.30", "11.09", "11.10", "11.07", "11.11",
                              "11.12", "9.25",  "11.22", "11.21", "8.33",  "11.19", "8.33"};
    // Row i must match entry i of both arrays, so the order counts too: row 4 is JP with 11.10.
    // The bound is the table's own row count, so a new row needs an entry in both arrays, or the
    // loop reads past their ends.
    for (int i = 0; i < kInstallerLanguageRows; ++i) {
        EXPECT_STREQ(InstallerLanguageTable()[i].code, codes[i]);
        EXPECT_STREQ(InstallerLanguageTable()[i].version, versions[i]);
    }
    // The button texts are compared raw, with the %s for the version still in them.
    struct Case {
        const char* language;
        const char* question;
        const char* button;
        const char* title;
        const char* status;
    } cases[] = {
        {"cn", "您希望下载并安装中文版本Tessary?", "下载并使用中文安装(v %s)", "正在下载安装文件", "正在下载中文安装文件"},
        {"de", "Möchten Sie die deutsche Version von Tessary herunterladen und installieren?",
         "Auf Deutsch (V %s) herunterladen und installieren", "Installer wird heruntergeladen",
         "Deutscher Installer wird heruntergeladen"},
        {"en", "Would you like to download and install the English version of Tessary?",
         "Download and install in English (v %s)", "Downloading Installer", "Downloading English installer"},
        {"es", "¿Desea descargar e instalar la versión de Tessary en Español?", "Descargar e instalar en Español (v %s)",
         "Descargando instalador", "Descargando instalador en Español"},
        {"fr", "Souhaitez-vous télécharger et installer la version française de Tessary?",
         "Télécharger et installer en français (v %s)", "Téléchargement du fichier d'installation",
         "Téléchargement du fichier d'installation version française"},
        {"it", "Si desidera scaricare e installare la versione Italiana di Tessary?",
         "Scarica e installa in Italiano (v %s)", "Scaricamento file di installazione in corso",
         "Scaricamento file di installazione in Italiano in corso"},
        {"jp", "日本語版のTessaryをダウンロードしてインストールしますか？", "日本語版をダウンロードしてインストールする (v %s)",
         "インストーラをダウンロード中", "日本語版インストーラをダウンロード中"},
        {"ko", "Tessary 다운로드 및 설치를 한글 버전으로 하시겠습니까?", "다운로드 및 설치를 한글 (v %s)", "설치자 다운로딩",
         "한글 설치자 다운로딩"},
        {"nl", "Wilt u de Nederlandse versie van Tessary downloaden en installeren?",
         "Downloaden en installeren in het Nederlands (v %s)", "Installatieprogramma downloaden",
         "Nederlands installatieprogramma downloaden"},
        {"ru", "Хотите скачать и установить русскую версию Tessary?", "Скачать и установить на русском (v %s)",
         "Загрузка установщика", "Загрузка русскоязычного установщика"},
    };
    for (const Case& c : cases) {
        // Runs each case twice, as "de" and as "DE", to show that the lookup ignores case.
        // Subtracting 32 turns 'd' (100) into 'D' (68), which holds for ASCII lower-case letters,
        // so a case's code must be two of those.
        for (std::string name : {std::string(c.language), std::string(1, static_cast<char>(c.language[0] - 32)) +
                                                              static_cast<char>(c.language[1] - 32)}) {
            const InstallerLanguageTexts* texts = GetInstallerLanguageTexts(name.c_str());
            // Stops the test on null, because the next lines read through the pointer.
            ASSERT_NE(texts, nullptr) << name;
            EXPECT_STREQ(texts->question, c.question) << name;
            EXPECT_STREQ(texts->downloadButton, c.button) << name;
            EXPECT_STREQ(texts->progressTitle, c.title) << name;
            EXPECT_STREQ(texts->progressStatus, c.status) << name;
        }
    }
    // The first four codes have rows in the table but no texts, so having a row does not promise
    // texts.
    for (const char* none : {"sv", "no", "pt", "pl", "xx", ""}) EXPECT_EQ(GetInstallerLanguageTexts(none), nullptr);
}

TEST(InstallerLanguage, WhichSystemLanguagesAreOffered) {
    struct Case {
        const char* system;
        const char* offered;  // null: no page
    } cases[] = {{"en", nullptr}, {"ru", nullptr}, {"pt", nullptr}, {"zh", nullptr}, {"sv", nullptr},
                 {"pl", nullptr}, {"ja", "JP"},    {"de", "DE"},    {"ko", "KO"},    {"nl", "NL"},
                 {"xx", nullptr}};
    for (const Case& c : cases) {
        // Having texts is not enough for an offer: "ru" has a row and texts and still gives null.
        const InstallerLanguageRow* row = InstallerLanguageOffer(c.system);
        if (c.offered == nullptr) {
            EXPECT_EQ(row, nullptr) << c.system;
        } else {
            ASSERT_NE(row, nullptr) << c.system;
            EXPECT_STREQ(row->code, c.offered);
        }
    }
    // The table itself maps "zh" to the Chinese row; only the offer leaves it out.
    ASSERT_NE(FindInstallerLanguage("zh"), nullptr);
    // The lookup takes the system's code and the row carries the installer's own, so "zh" leads to
    // "CN" just as "ja" leads to "JP".
    EXPECT_STREQ(FindInstallerLanguage("zh")->code, "CN");
}

}  // namespace
