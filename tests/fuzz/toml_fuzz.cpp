// Reads the input as TOML. When it parses, the tree is written as TOML and read again: the second read must
// succeed and give the same tree (node kinds included, NaN matching NaN), and writing that tree must give
// the same text again.

#include <string>
#include <unordered_map>
#include <vector>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "core/String.h"
#include "json/JsonNode.h"
#include "json/TomlParser.h"
#include "json/TomlWriter.h"

namespace {

using namespace ql;

bool sameTree(const JsonNode* a, const JsonNode* b) {
    if (a == nullptr || b == nullptr || a->getType() != b->getType()) {
        return false;
    }
    switch (a->getType()) {
    case kJsonArray: {
        const JsonArray* x = a->asArray();
        const JsonArray* y = b->asArray();
        if (x->size() != y->size()) {
            return false;
        }
        for (int i = 0; i < x->size(); ++i) {
            if (!sameTree(x->get(i), y->get(i))) {
                return false;
            }
        }
        return true;
    }
    case kJsonObject: {
        const JsonObject* x = a->asObject();
        const JsonObject* y = b->asObject();
        if (x->size() != y->size()) {
            return false;
        }
        // The writer puts tables after the plain members, so members are matched by key (the n-th member
        // of a key with the n-th of the same key), not by place.
        std::unordered_map<std::string, std::vector<int>> places;
        for (int i = 0; i < y->size(); ++i) {
            places[std::string(y->keyAt(i).c_str(), static_cast<size_t>(y->keyAt(i).length()))].push_back(i);
        }
        std::unordered_map<std::string, size_t> taken;
        for (int i = 0; i < x->size(); ++i) {
            const std::string key(x->keyAt(i).c_str(), static_cast<size_t>(x->keyAt(i).length()));
            const auto found = places.find(key);
            size_t& next = taken[key];
            if (found == places.end() || next >= found->second.size() ||
                !sameTree(x->childAt(i), y->childAt(found->second[next]))) {
                return false;
            }
            ++next;
        }
        return true;
    }
    case kJsonNumber: {
        const JsonNumber* x = a->asNumber();
        const JsonNumber* y = b->asNumber();
        if (x->isFloat() != y->isFloat()) {
            return false;
        }
        if (!x->isFloat()) {
            return x->getInt64() == y->getInt64();
        }
        return x->getFloat() == y->getFloat() || (std::isnan(x->getFloat()) && std::isnan(y->getFloat()));
    }
    case kJsonString:
        return a->asString()->hasValue() == b->asString()->hasValue() && a->asString()->text() == b->asString()->text();
    default:
        return a->equals(b);
    }
}

[[noreturn]] void failWith(const char* what, const String& written) {
    std::fprintf(stderr, "toml_fuzz: %s\n--- written text ---\n%s\n", what, written.c_str());
    std::abort();
}

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    tomlQuietErrors = true;
    const String text = String::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size), -1);
    std::unique_ptr<JsonObject> first(parseTomlDocument(text));
    if (first == nullptr) {
        return 0;
    }
    std::unique_ptr<String> written(toTomlText(first.get()));
    std::unique_ptr<JsonObject> second(parseTomlDocument(*written));
    if (second == nullptr) {
        failWith("the written text does not read back", *written);
    }
    if (!sameTree(first.get(), second.get())) {
        failWith("the text read back gives another tree", *written);
    }
    std::unique_ptr<String> again(toTomlText(second.get()));
    if (!(*again == *written)) {
        failWith("writing the tree read back gives another text", *written);
    }
    return 0;
}
