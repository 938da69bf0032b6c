/*
 * Builds the text rows of the SMTP server list from two fixed tables, a short one of popular
 * providers and a full one. Row turns a table entry into text, taking the host from the entry
 * itself or from the endpoint table, and LEmailProviderRows joins both tables with a heading and a
 * separator. The settings dialog later parses these rows to get the host back, so their format is
 * shared with it.
 */
#include "net/dialogs/LEmailProviders.h"

#include "foundation/text/LString.h"
#include "net/endpoints/LEndpointTable.h"

namespace {

struct Provider {
    const char* label;
    const char* server;    // the host[:port]; empty when the endpoint gives it
    const char* endpoint;  // an endpoint of the table (the servers that sign in with OAuth)
};

// These providers appear again in kAll. The settings dialog searches from the top, so a saved
// "smtp.aol.com" selects the AOL row of this table.
constexpr Provider kPopular[] = {
    {"Gmail", "", kEndpointSmtpGmail},
    {"Outlook.com", "", kEndpointSmtpOutlook},
    {"Hotmail", "", kEndpointSmtpOutlook},
    {"Office 365", "", kEndpointSmtpOffice365},
    {"Yahoo Mail", "smtp.mail.yahoo.com", nullptr},
    {"iCloud Mail", "smtp.mail.me.com", nullptr},
    {"AOL Mail", "smtp.aol.com", nullptr},
    {"Zoho Mail", "smtp.zoho.com", nullptr},
    {"GMX", "mail.gmx.com", nullptr},
};

// Nothing sorts this table, so a new entry must be put in its alphabetical place by hand. A ":25"
// suffix does more than name the port: the settings dialog unchecks TLS when such a row is picked.
constexpr Provider kAll[] = {
    {"AOL Mail", "smtp.aol.com", nullptr},
    {"AT&T", "smtp.mail.att.net", nullptr},
    {"Bluewin", "smtpauths.bluewin.ch", nullptr},
    {"BT Internet", "mail.btinternet.com", nullptr},
    {"Comcast", "smtp.comcast.net", nullptr},
    {"Cox", "smtp.cox.net:25", nullptr},
    {"Earthlink", "smtpauth.earthlink.net", nullptr},
    {"Fastmail", "smtp.fastmail.com", nullptr},
    {"Free", "smtp.free.fr", nullptr},
    {"Freenet", "mx.freenet.de", nullptr},
    {"Gmail", "", kEndpointSmtpGmail},
    {"GMX", "mail.gmx.com", nullptr},
    {"Hotmail", "", kEndpointSmtpOutlook},
    {"iCloud Mail", "smtp.mail.me.com", nullptr},
    {"Inbox.lv", "mail.inbox.lv", nullptr},
    {"Libero", "smtp.libero.it", nullptr},
    {"Mail.com", "smtp.mail.com", nullptr},
    {"Mail.ru", "smtp.mail.ru", nullptr},
    {"Mailbox.org", "smtp.mailbox.org", nullptr},
    {"NetZero", "smtp.netzero.com:25", nullptr},
    {"Office 365", "", kEndpointSmtpOffice365},
    {"Orange", "smtp.orange.fr", nullptr},
    {"Outlook.com", "", kEndpointSmtpOutlook},
    {"Posteo", "posteo.de", nullptr},
    {"Rambler", "smtp.rambler.ru", nullptr},
    {"Rediffmail", "smtp.rediffmail.com", nullptr},
    {"Rogers", "smtp.broadband.rogers.com", nullptr},
    {"SFR", "smtp.sfr.fr", nullptr},
    {"Shaw", "mail.shaw.ca:25", nullptr},
    {"Spectrum", "mail.twc.com:25", nullptr},
    {"Sympatico", "smtphm.sympatico.ca", nullptr},
    {"Telenet", "smtp.telenet.be:25", nullptr},
    {"Telstra BigPond", "mail.bigpond.com", nullptr},
    {"T-Online", "securesmtp.t-online.de", nullptr},
    {"Tiscali", "smtp.tiscali.it", nullptr},
    {"Verizon", "smtp.verizon.net", nullptr},
    {"Virgin Media", "smtp.virginmedia.com", nullptr},
    {"Web.de", "smtp.web.de", nullptr},
    {"Windstream", "smtp.windstream.net:25", nullptr},
    {"Xfinity", "smtp.comcast.net", nullptr},
    {"Yahoo Mail", "smtp.mail.yahoo.com", nullptr},
    {"Yandex", "smtp.yandex.com", nullptr},
    {"Zoho Mail", "smtp.zoho.com", nullptr},
};

// An endpoint, when set, takes precedence over the server field and is looked up on each call. An
// entry with a plain server gives, for example, "GMX [mail.gmx.com]"; the dialog cuts out the text
// between the brackets.
std::string Row(const Provider& provider) {
    std::string server = provider.server;
    if (provider.endpoint) {
        LShortString host;
        LEndpointTable::Get(provider.endpoint, host);
        server = host.c_str();
    }
    return std::string(provider.label) + " [" + server + "]";
}

}  // namespace

// The heading must stay at index 0, which the settings dialog treats as no choice. The nine
// popular rows follow at 1 to 9, the separator is at 10 and the full table starts at 11.
std::vector<std::string> LEmailProviderRows() {
    std::vector<std::string> rows = {"--Most Popular--"};
    for (const Provider& provider : kPopular) rows.push_back(Row(provider));
    rows.push_back(kLEmailProviderSeparator);
    for (const Provider& provider : kAll) rows.push_back(Row(provider));
    return rows;
}
