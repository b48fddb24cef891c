#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/LocalizedText.h"
#include "core/String.h"

namespace ql::test {

// A text table of a few keys in one language.
class KeyTexts final : public ITextTable {
public:
    explicit KeyTexts(std::map<std::string, String> texts) : texts_(std::move(texts)) {}
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        const auto it = texts_.find(std::string(key));
        return it == texts_.end() ? Lookup{} : Lookup{&it->second, 0};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }

private:
    std::map<std::string, String> texts_;
};

// The program's text table while it lives: the keys, in language 0; the previous table and language come
// back when it goes, also when a test stops early.
class InstalledTexts {
public:
    explicit InstalledTexts(std::map<std::string, String> texts)
        : texts_(std::move(texts)), previous_(getTextTable()), previousLanguage_(getCurrentLanguageIndex()) {
        setTextTable(&texts_);
        setCurrentLanguageIndex(0);
    }
    ~InstalledTexts() {
        setTextTable(previous_);
        setCurrentLanguageIndex(previousLanguage_);
    }
    InstalledTexts(const InstalledTexts&) = delete;
    InstalledTexts& operator=(const InstalledTexts&) = delete;

private:
    KeyTexts texts_;
    ITextTable* previous_;
    int previousLanguage_;
};

} // namespace ql::test
