#pragma once

// What the model-popup and reward-popup tests share: the sample data set loaded once per suite, a game and a
// popup manager per test, a text table of a few keys and the two-int payload of an opened notification.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/HomeModelViews.h"
#include "app/NotificationOpening.h"
#include "core/LocalizedText.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "ui/PopupManager.h"

namespace ql::test {

// The payload of an opened notification: the row id and the id, each four bytes, low byte first.
inline std::vector<uint8_t> payload(int32_t rowId, int32_t id) {
    std::vector<uint8_t> bytes;
    for (int32_t v : {rowId, id}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
        }
    }
    return bytes;
}

// A game with the sample data set loaded once per suite and a popup manager per test.
class ModelPopupsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        if (DataTables::getTable(29) == nullptr) {
            ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        }
        game.start(nullptr);
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        pendingOpenRequest().reset();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setOpenedNotificationSource(nullptr);
        pendingOpenRequest().reset();
    }
    int topKind() const { return popups->getTopPopup() != nullptr ? popups->getTopPopup()->getKind() : -1; }
    // The view of the top popup when it is a model popup (of the base kind), else -1.
    int topModelView() const {
        const auto* shown = dynamic_cast<const ModelPopup*>(popups->getTopPopup());
        return shown != nullptr && shown->getKind() == Popup::kDefaultKind ? shown->view() : -1;
    }
    void closeAll() {
        popups->closeAll();
        popups->update(0.016f);
    }

    GameInstance game;
    PopupManager* popups = nullptr;
};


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
