// Reads the input as a JSON text. When it parses, the compact text, the formatted text and the containers'
// indented text must each read back into a tree equal to the first, and the compact text of that tree must
// be the same text again. The compact text is also read as a member of a large document (read into document
// memory) and taken out of it: after the document is deleted, the taken tree must still equal the first. Trees holding a non-finite float are only parsed: such floats are written as
// null by design. An input that is not well-formed UTF-8 is first taken in its written form (its malformed
// string bytes written as U+FFFD).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/StringBuilder.h"
#include "json/JsonFormatter.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace {

using namespace ql;

class CountingListener : public JsonErrorListener {
public:
    void onError(const String&) override { ++count; }
    int count = 0;
};

bool hasNonFiniteFloat(const JsonNode* node) {
    if (const JsonNumber* number = node->asNumber()) {
        return number->isFloat() && !std::isfinite(number->getFloat());
    }
    if (const JsonArray* array = node->asArray()) {
        for (int i = 0; i < array->size(); ++i) {
            if (hasNonFiniteFloat(array->get(i))) {
                return true;
            }
        }
    }
    if (const JsonObject* object = node->asObject()) {
        for (int i = 0; i < object->size(); ++i) {
            if (hasNonFiniteFloat(object->childAt(i))) {
                return true;
            }
        }
    }
    return false;
}

std::unique_ptr<JsonNode> reparse(const StringBuilder& text) {
    CountingListener listener;
    return std::unique_ptr<JsonNode>(parseJsonBytes(text.c_str(), static_cast<size_t>(text.length()), &listener));
}

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool isWellFormedUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        size_t extra = 0;
        uint32_t cp = 0, min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

using ql::fuzz::check;

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CountingListener listener;
    std::unique_ptr<JsonNode> first(parseJsonBytes(reinterpret_cast<const char*>(data), size, &listener));
    if (first == nullptr || hasNonFiniteFloat(first.get())) {
        return 0;
    }
    // A string read from malformed UTF-8 keeps its bytes, which the writer writes as U+FFFD: such a tree
    // round-trips from its written form on.
    if (!isWellFormedUtf8(data, size)) {
        StringBuilder once;
        first->writeTo(once);
        first = reparse(once);
        check(first != nullptr);
    }
    StringBuilder compact;
    first->writeTo(compact);
    std::unique_ptr<JsonNode> second = reparse(compact);
    check(second != nullptr && first->equals(second.get()) && second->equals(first.get()));
    StringBuilder again;
    second->writeTo(again);
    check(again.length() == compact.length() && std::string_view(again.c_str()) == std::string_view(compact.c_str()));

    StringBuilder formatted;
    writeJsonFormatted(first.get(), formatted, String());
    std::unique_ptr<JsonNode> third = reparse(formatted);
    check(third != nullptr && first->equals(third.get()));

    StringBuilder indented;
    first->writePretty(indented, String("  "));
    std::unique_ptr<JsonNode> fourth = reparse(indented);
    check(fourth != nullptr && first->equals(fourth.get()));

    std::unique_ptr<JsonNode> copy(first->clone());
    check(copy->equals(first.get()));

    static const std::string padding(20000, 'p');
    std::string large = "[\"" + padding + "\",";
    large.append(compact.c_str(), static_cast<size_t>(compact.length())).append("]");
    std::unique_ptr<JsonNode> document(parseJsonBytes(large.data(), large.size(), &listener));
    check(document != nullptr && document->isArray() && document->asArray()->size() == 2);
    std::unique_ptr<JsonNode> taken(document->asArray()->removeAt(1));
    document.reset();
    check(taken != nullptr && first->equals(taken.get()));
    return 0;
}
