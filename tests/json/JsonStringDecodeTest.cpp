// Strings that need decoding (escapes, malformed UTF-8) of many lengths in one document: each must come out
// whole, whatever was decoded before it in the same parse, including texts that decode to more bytes than
// they take in the document.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {
namespace {

struct Piece {
    std::string written; // inside the JSON string
    std::string read;    // the decoded bytes
};

TEST(JsonStringDecodeTest, DecodedStringsOfManyLengthsInOneDocument) {
    const Piece pieces[] = {
        {"\\n", "\n"},
        {"\\u20ac", "\xE2\x82\xAC"},
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
        {"\xFF", "\xEF\xBF\xBD"}, // after an escape: one byte in, three out (before one it is kept)
        {"\xC3\xA9", "\xC3\xA9"},
        {"\x02", "\x02"},
    };
    std::string document = "[";
    std::vector<std::string> expected;
    // Lengths from a few bytes to well past a kilobyte, long and short ones alternating.
    const int lengths[] = {3, 700, 1, 255, 256, 257, 40, 1500, 9, 600};
    int which = 0;
    for (const int length : lengths) {
        std::string written;
        std::string read;
        bool escaped = false; // malformed bytes before the first escape of a string are kept as they are
        for (int i = 0; i < length; ++i) {
            if (i % 37 == 5 || (length < 10 && i == 0)) {
                const Piece& piece = pieces[which++ % std::size(pieces)];
                written += piece.written;
                read += escaped || piece.written != "\xFF" ? piece.read : piece.written;
                escaped = escaped || piece.written[0] == '\\';
            } else {
                const char plain = static_cast<char>('a' + i % 26);
                written += plain;
                read += plain;
            }
        }
        if (length == 600) {
            // An escape, then malformed bytes only: the decoded text is three times as long.
            written = "\\n" + std::string(600, '\xFF');
            read = "\n";
            for (int i = 0; i < 600; ++i) {
                read += "\xEF\xBF\xBD";
            }
        }
        document += (expected.empty() ? "\"" : ",\"") + written + "\"";
        expected.push_back(read);
    }
    document += "]";

    std::unique_ptr<JsonNode> tree(parseJsonBytes(document.data(), document.size()));
    ASSERT_NE(tree, nullptr);
    const JsonArray* array = tree->asArray();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->size(), static_cast<int>(expected.size()));
    for (int i = 0; i < array->size(); ++i) {
        const JsonString* text = array->getString(i);
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(std::string(text->text().view()), expected[static_cast<size_t>(i)]) << "string " << i;
    }
}

} // namespace
} // namespace ql
