#pragma once

// What the model-popup and reward-popup tests share: the sample data set loaded once per suite, a game and a
// popup manager per test, a text table of a few keys and the two-int payload of an opened notification.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CurrentPopups.h"
#include "KeyTexts.h"
#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/HomeModelViews.h"
#include "app/NotificationOpening.h"
#include "core/LocalizedText.h"
#include "core/String.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "ui/PopupManager.h"

namespace ql::test {

// A row of the table by its name; the text of a String; the player of a ready home; a bundle of one item.
inline const GameData* named(int table, const char* name) { return DataTables::findInTable(String(name), table, nullptr); }
inline std::string text(const String& s) { return s.c_str(); }

inline PlayerState& playerOf(ReadyHome& home) { return const_cast<PlayerState&>(*home.mode->player()); }

inline void addItemBundle(HomeSettings& settings, int32_t id, const GameData* item, bool consumed = false,
                   bool claimed = false) {
    auto bundle = std::make_unique<RewardBundle>();
    bundle->id = id;
    bundle->consumed = consumed;
    bundle->flag = claimed; // a claimed bundle is not opened by the home on its own
    bundle->rewards.add(new RewardEntry(4, 1, nullptr, item->getRowIndex()));
    settings.bundles.push_back(std::move(bundle));
}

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
    // Found anew at each use: a home that ends deletes the manager.
    test::CurrentPopups popups;
};



} // namespace ql::test
