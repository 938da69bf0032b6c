// Seeds of the text and record targets: XML files found on the system and
// written by python3 and by our shared settings file, JSON and sign-in token
// replies written by python3, the settings file as our writer stores it, and
// argument records as a later start sends them.

#include <string>
#include <vector>

#include "foundation/ipc/LArgumentRecord.h"
#include "foundation/settings/LSettingsEntries.h"
#include "foundation/settings/SharedSettings.h"
#include "tests/fuzz/seeds/Seeds.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::fuzz {

namespace {

// Each document python3 prints is one seed; documents are separated by a
// line holding only "\f".
void AddPythonDocuments(SeedFolder& seeds, const std::string& target, const std::string& program) {
    // Run counts a failing program but still hands back its output, so documents printed before
    // the failure become seeds too.
    const std::string output = seeds.Run({"python3", "-c", program});
    std::size_t start = 0;
    int index = 0;
    while (start < output.size()) {
        // The newline that ends a document's print and the "\f" line after it make up the
        // separator. "a\n\f\nb\n" is cut at 1 into "a", goes on at 4 and gives "b\n": only the
        // last document keeps its final newline.
        std::size_t end = output.find("\n\f\n", start);
        if (end == std::string::npos) end = output.size();
        seeds.Add(target, "python-" + std::to_string(index++), output.substr(start, end - start));
        start = end + 3;
    }
    // Catches a program that ends well but prints nothing, which Run would not report.
    if (index == 0) seeds.Fail("python3 wrote no " + target + " documents");
}

// A raw string, so the backslashes reach python3 untouched and its own rules resolve them. The
// three documents are an indented one, the same tree unindented with its encoding declared, and a
// handwritten one with a DTD entity and character references, which minidom's writer would not
// produce here.
const char* const kXmlProgram = R"(
from xml.dom import minidom
d = minidom.Document()
d.appendChild(d.createComment(' settings & more '))
root = d.createElementNS('urn:x', 'x:root')
root.setAttribute('xmlns:x', 'urn:x')
root.setAttribute('quote', 'a "quoted" <value> & \'more\'')
d.appendChild(root)
for i in range(3):
    e = d.createElement('Item')
    e.setAttribute('value', 'caf\u00e9 \u042f %d' % i)
    e.appendChild(d.createTextNode('  text with\ttabs\nand lines  '))
    root.appendChild(e)
root.appendChild(d.createCDATASection('<not markup> ]] >'))
root.appendChild(d.createProcessingInstruction('target', 'data'))
print(d.toprettyxml(indent='\t'))
print('\f')
print(d.toxml(encoding='utf-8').decode())
print('\f')
print('<?xml version="1.0"?>\n<!DOCTYPE r [<!ENTITY e "entity">]>\n<r xml:space="preserve"> &e; &#233; &#x42F; &lt;&gt;&amp;&quot;&apos; </r>')
)";

// Documents at odd places are indented and pure ASCII, those at even places stand on one line with
// raw UTF-8. The form feed inside the 'escapes' text does not cut the document in two, because
// json.dumps writes it as a backslash and an f.
const char* const kJsonProgram = R"(
import json
docs = [
    {'name': 'caf\u00e9', 'n': [1, -2, 3.5e10, 0.000001, 12345678901234567890], 'ok': True, 'none': None,
     'nested': {'a': [[1, 2], [3, {'b': []}]], 'empty': {}}, 'escapes': '\\ \" / \b \f \n \r \t \u0001 \U0001F600'},
    [1, 'two', [3], {'four': 4}],
    'a plain string',
    -0.0,
    {'entries': [{'.tag': 'file', 'name': 'a.zip', 'size': 1024, 'path_display': '/a.zip'},
                 {'.tag': 'folder', 'name': 'sub', 'id': 'id:abc'}], 'cursor': 'AAA', 'has_more': False},
]
for i, d in enumerate(docs):
    if i: print('\f')
    print(json.dumps(d, indent=i % 2 and 2 or None, ensure_ascii=bool(i % 2)))
)";

// Granted tokens, errors given once as a string and once as an object, and a last reply with no
// token at all but nested lists and escaped quotes. Every second document is indented.
const char* const kTokenProgram = R"(
import json
docs = [
    {'access_token': 'ya29.a0Af-token', 'expires_in': 3599, 'refresh_token': '1//0g-refresh',
     'scope': 'https://www.googleapis.com/auth/drive.file', 'token_type': 'Bearer'},
    {'access_token': 'sl.B-token', 'token_type': 'bearer', 'expires_in': 14400, 'refresh_token': 'r',
     'account_id': 'dbid:AAH', 'uid': '12345'},
    {'error': 'invalid_grant', 'error_description': 'Bad Request'},
    {'error': {'code': 401, 'message': 'Invalid Credentials', 'errors': [{'domain': 'global', 'reason': 'authError'}]}},
    {'entries': [{'name': 'a "quoted" name', 'path_display': '/x/y'}, {'name': 'b'}], 'matrix': [[1, 2], [3]]},
]
for i, d in enumerate(docs):
    if i: print('\f')
    print(json.dumps(d, indent=i % 2 and 2 or None))
)";

}  // namespace

void MakeTextSeeds(SeedFolder& seeds) {
    for (const char* path : {"/etc/fonts/fonts.conf", "/usr/share/dbus-1/session.conf", "/usr/share/dbus-1/system.conf"}) {
        const std::string bytes = test::ReadFile(path);
        if (bytes.empty()) continue;  // not every machine has every file
        std::string name = path;
        // The whole path becomes one file name, as a slash would ask for folders that Add does not
        // make: "/etc/fonts/fonts.conf" turns into "_etc_fonts_fonts.conf".
        for (char& c : name)
            if (c == '/') c = '_';
        seeds.Add("xml", name, bytes);
    }
    AddPythonDocuments(seeds, "xml", kXmlProgram);
    // These calls write a real settings file. main calls ScratchFolder first, which moves HOME and
    // the XDG folders, so the user's own file stays untouched. The values hold markup characters
    // and UTF-8, which the XML must carry.
    SharedSettingsSetValue("Software", "Ref", "a & b <c> \"d\"");
    SharedSettingsSetValue("ComponentVersions", "7za3x64", "23.01");
    SharedSettingsSetValue("Software", "Distributor", "caf\xC3\xA9");
    LShortString shared;
    if (SharedSettingsPath(shared)) seeds.Add("xml", "SharedSettings.xml", test::ReadFile(shared.c_str()));

    AddPythonDocuments(seeds, "json", kJsonProgram);
    AddPythonDocuments(seeds, "token_json", kTokenProgram);

    // Keys and values with the characters a line of key=value text has trouble with: an equals
    // sign and a backslash in a key, line breaks and a control byte in a value, an empty value,
    // and keys that end in a slash.
    LSettingsEntries entries;
    entries.Set("Settings/LastSplitSize", "650");
    entries.Set("Software/InstalledBy", "caf\xC3\xA9 \xD0\xAF");
    entries.Set("Extract/a=b\\c", "line one\nline two\r\ttab \x01 control");
    entries.Set("Software/", "Software");
    entries.Set("a//b/", "");
    entries.Set("Settings/__Secret", "QmRkIWT8WGGkfXC=");
    seeds.Add("settings_file", "written", entries.ToText());
    // Written out by hand for what a person's editing may leave: comments, a line without an
    // equals sign, an empty key, one key given twice. The doubled backslashes put the escapes into
    // the file as text, so "zero\\x00" holds no NUL byte.
    seeds.Add("settings_file", "hand-edited",
              "# Tessary settings 1\n# a comment\nSettings/X=1\nno equals sign\n=empty key\nSettings/X=2\n"
              "bad\\qescape=3\nzero\\x00=4\n");

    // From no argument at all to 128 of them, with a space, UTF-8 and a 259-character argument in
    // between. The place in the list gives the seed its name, so record-0 is the empty list.
    const std::vector<std::vector<std::string>> arguments = {
        {},
        {"/home/user/Downloads/archive.zip"},
        {"-extract", "/tmp/a b.zip", "caf\xC3\xA9.7z", std::string(259, 'x')},
        std::vector<std::string>(128, "many"),
    };
    int index = 0;
    for (const std::vector<std::string>& list : arguments) {
        std::vector<unsigned char> record;
        std::string problem;
        // Every list here is expected to encode; a refusal counts as a failure and makes the
        // program answer 1.
        if (!LEncodeArgumentRecord(list, &record, &problem)) seeds.Fail("argument record: " + problem);
        // Built from the range, not from a C string, so NUL bytes in the record are kept.
        seeds.Add("argument_record", "record-" + std::to_string(index++), std::string(record.begin(), record.end()));
    }
}

}  // namespace tessary::fuzz
