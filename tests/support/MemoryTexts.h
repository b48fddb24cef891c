#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/LocalizedText.h"
#include "core/String.h"

namespace ql::test {

// A one-language text table in memory, installed while it lives (the table before it comes back after).
class MemoryTexts : public ITextTable {
public:
    MemoryTexts() : saved_(getTextTable()) {
        setTextTable(this);
        setCurrentLanguageIndex(0);
    }
    ~MemoryTexts() override { setTextTable(saved_); }
    MemoryTexts(const MemoryTexts&) = delete;
    MemoryTexts& operator=(const MemoryTexts&) = delete;

    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        auto it = texts.find(std::string(key));
        // Column 1: the one language's text (column 0 is the key column, which the lookup reports).
        return it == texts.end() ? Lookup{} : Lookup{&it->second, 1};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }

    std::map<std::string, String> texts;

private:
    ITextTable* saved_;
};

} // namespace ql::test
