/*
 * Checks reading one line of comma-separated fields, where NextField fills the current field until
 * it returns false.
 */
#include "foundation/text/LCsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> Fields(const char* line) {
    LCsvReader reader(line);
    std::vector<std::string> fields;
    while (reader.NextField()) fields.emplace_back(reader.field.c_str());
    // Once the fields run out, the end flag is set and no text of the last field is left behind.
    EXPECT_TRUE(reader.atEnd);
    EXPECT_STREQ(reader.field.c_str(), "");
    return fields;
}
}  // namespace

TEST(CsvReader, QuotedAndPlainFields) {
    using V = std::vector<std::string>;
    // Inside quotes a doubled quote gives one, so four quotes in a row read as a single quote
    // character. Text between a closing quote and the next comma is dropped. Plain fields lose
    // their outer blanks.
    struct Case {
        const char* line;
        V fields;
    } cases[] = {
        {"\"a\"\"q\"\"b\",next", {"a\"q\"b", "next"}},
        {"  spaced out  , b ,c", {"spaced out", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"\"quoted, with comma\" junk ,x", {"quoted, with comma", "x"}},
        {"\"\"\"\"", {"\""}},
        {"\"open quote", {"open quote"}},
        {"last\t", {"last"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << c.line;
}
