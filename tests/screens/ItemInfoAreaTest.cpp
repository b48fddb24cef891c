// The info area of an item list: shown only with an item, its name without markup, the selected and owned
// markers, and the model's value of an item the player does not own.
#include "screens/rewards/ItemInfoArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppFixtures.h"
#include "KeyTexts.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace iia = item_info_area;

// Builds a clip with the four children the area looks up by name. The name and value fields start
// as a dash, which no case expects, so a field the area forgot to write makes the comparison fail.
std::unique_ptr<MovieClip> areaClip() {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 10, 10, 90, 90, 90, 255}});
        w.addTextField(2, String("-"), {0, 0, 120, 20});
        w.addTimeline(10, {{2, String(iia::kNameField)},
                           {1, String(iia::kSelectedMarker)},
                           {1, String(iia::kOwnedMarker)},
                           {2, String(iia::kValueField)}});
        w.addExport("area", 10);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/item_info.qc")));
    }();
    registerBuiltInClipFile(String("builtin/item_info.qc"), file);
    return loadClipInitNamed(String("builtin/item_info.qc"), String("area"));
}

// Holds the clip, the item rows and a home context with its own settings and model. The area is
// given raw pointers to the clip and the context, which outlive it because it is a local of the
// test body.
class ItemInfoAreaTest : public test::AppSampleDataTest {
protected:
    void SetUp() override {
        clip = areaClip();
        ASSERT_NE(clip, nullptr);
        volley = DataTables::getRow(23, 2); // archer_volley, not the archer's default item
        other = DataTables::getRow(23, 0);
        ASSERT_NE(volley, nullptr);
        // The cases decide ownership through the owned list alone, so the item must not be one its
        // owner has by default.
        ASSERT_FALSE(isOwnersDefaultItem(volley));
        context.setSettings(std::make_unique<HomeSettings>());
        context.setModel(std::make_unique<HomeModel>());
        // The model's value is filed under the item's global id, which is how the area can find
        // 250 for this item.
        context.getModel()->configValues.push_back({volley->getGlobalId(), 250});
    }
    // A missing field gives a text of its own, so a wrong name shows up as a readable mismatch and
    // not as a crash.
    std::string fieldText(const char* name) const {
        const TextField* field = clip->findTextField(name);
        return field != nullptr ? field->getText().c_str() : "(none)";
    }
    // A missing child counts as hidden. An expectation of false alone therefore does not prove
    // that the child exists; the cases that expect true do.
    bool childVisible(const char* name) const {
        const DisplayObject* child = clip->getChildByName(name);
        return child != nullptr && child->isVisible();
    }

    std::unique_ptr<MovieClip> clip;
    const GameData* volley = nullptr;
    const GameData* other = nullptr;
    HomeContext context;
};

TEST_F(ItemInfoAreaTest, TheAreaNamesAndMarksTheItemAndShowsTheValueOfOneNotOwned) {
    // The installed text carries markup around the name, and the name field is expected to hold
    // the bare word.
    test::InstalledTexts texts({{volley->getTextKey().c_str(), String("<c2>Volley</c>")}});
    ItemInfoArea area(clip.get());
    // The selected and owned markers are independent of each other: the first two cases turn on
    // one without the other. Without a context the item counts as not owned and its value reads 0,
    // although the model holds 250.
    const struct {
        const char* name;
        const GameData* selected;
        bool owned;
        bool withContext;
        const char* value; // nullptr: the value field hidden
    } cases[] = {
        {"SelectedNotOwned", volley, false, true, "250"},
        {"OwnedNotSelected", other, true, true, nullptr},
        {"NoContext", nullptr, false, false, "0"},
    };
    for (const auto& c : cases) {
        // The context is shared by the cases, so the list is emptied first or the second case's
        // item would still be owned in the third.
        context.getLinkedContext()->rowLists[HomeSettings::kOwnedItems].clear();
        if (c.owned) {
            context.getLinkedContext()->rowLists[HomeSettings::kOwnedItems].push_back(volley);
        }
        // The same area is reused, so each call must undo the last one. The value field is shown,
        // hidden and shown again over the three cases.
        area.setItem(volley, c.selected, c.withContext ? &context : nullptr);
        EXPECT_TRUE(clip->isVisible()) << c.name;
        EXPECT_TRUE(clip->isInteractive()) << c.name;
        EXPECT_EQ(fieldText(iia::kNameField), "Volley") << c.name;
        EXPECT_EQ(childVisible(iia::kSelectedMarker), c.selected == volley) << c.name;
        EXPECT_EQ(childVisible(iia::kOwnedMarker), c.owned) << c.name;
        EXPECT_EQ(childVisible(iia::kValueField), c.value != nullptr) << c.name;
        if (c.value != nullptr) {
            EXPECT_EQ(fieldText(iia::kValueField), c.value) << c.name;
        }
    }

    // Without an item the area hides and stops taking input, even though a selected item and a
    // context are given.
    area.setItem(nullptr, volley, &context);
    EXPECT_FALSE(clip->isVisible());
    EXPECT_FALSE(clip->isInteractive());
    EXPECT_EQ(area.item(), nullptr);
}

} // namespace
} // namespace ql
