#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/LocalizedText.h"
#include "core/String.h"

namespace ql::test {

// A one-language text table in memory, installed (language 0) for the life of the object; the table it
// replaced comes back afterwards.
class ScopedTestTexts : public ITextTable {
public:
    ScopedTestTexts() : saved_(getTextTable()) {
        setTextTable(this);
        setCurrentLanguageIndex(0);
    }
    ~ScopedTestTexts() override { setTextTable(saved_); }
    ScopedTestTexts(const ScopedTestTexts&) = delete;
    ScopedTestTexts& operator=(const ScopedTestTexts&) = delete;
    void set(const char* key, const char* text) { texts_[key] = String(text); }

    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        auto it = texts_.find(std::string(key));
        return it == texts_.end() ? Lookup{} : Lookup{&it->second, 1};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }

private:
    ITextTable* saved_;
    std::map<std::string, String> texts_;
};

} // namespace ql::test
