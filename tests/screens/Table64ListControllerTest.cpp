// The group levels list's controller: its strip button opens the levels popup, other buttons do nothing,
// and what it owns leaves the screen with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "HomePressFixture.h"
#include "screens/cards/ListUtilities.h"
#include "screens/cards/RowValuesPopup.h"
#include "screens/cards/Table64ListController.h"
#include "ui/Button.h"
#include "ui/ClipExportPool.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"

namespace ql {
namespace {

class Table64ListControllerTest : public HomePressFixture {
protected:
    int openLevelPopups() const {
        int open = 0;
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            const Popup* shown = popups->getPopupAt(i);
            open += shown != nullptr && shown->getKind() == RowValuesPopup::kKind ? 1 : 0;
        }
        return open;
    }
};

TEST_F(Table64ListControllerTest, TheStripButtonOpensTheLevelPopupAndAnotherButtonDoesNothing) {
    GameButton strip;
    GameButton other;
    Table64ListController controller(std::make_unique<ListLayout>(std::make_unique<ScrollView>(300.0f, 80.0f),
                                                                  ListLayout::kHorizontal),
                                     &strip, {}, nullptr, nullptr);
    EXPECT_EQ(strip.getListener(), &controller);
    EXPECT_EQ(std::string(controller.listenerText().c_str()), table64_list::kListenerName);
    controller.onButtonPressed(other);
    EXPECT_EQ(openLevelPopups(), 0);
    EXPECT_EQ(controller.popupsOpened(), 0);
    controller.onButtonPressed(strip);
    EXPECT_EQ(openLevelPopups(), 1);
    EXPECT_EQ(controller.popupsOpened(), 1);
}

// What the controller owns goes with it: its three clips leave their parents for their clip file's pool,
// both objects are deleted and the list loses its items.
TEST_F(Table64ListControllerTest, ItsClipsGoBackToTheirFileAndTheListLosesItsItemsWhenItGoes) {
    ClipFile* file = findClipFile(String(list_utilities::kRangeClipFile));
    ASSERT_NE(file, nullptr);
    const auto kept = [&] {
        return file->exportPool() != nullptr ? file->exportPool()->keptCount(list_utilities::kRangeRowExport) : 0;
    };
    Sprite holder;
    Sprite item;
    GameButton strip;
    Table64ListController::Clips clips;
    std::vector<MovieClip*> made;
    for (std::unique_ptr<MovieClip>& clip : clips) {
        clip = createExportedClip(String(list_utilities::kRangeClipFile), list_utilities::kRangeRowExport);
        ASSERT_NE(clip, nullptr);
        holder.addChild(clip.get());
        made.push_back(clip.get());
    }
    auto list = std::make_unique<ListLayout>(std::make_unique<ScrollView>(300.0f, 80.0f), ListLayout::kHorizontal);
    list->addItem(&item);
    list->addAllToContent();
    ASSERT_EQ(item.getParent(), &list->view().content());
    auto first = std::make_unique<Sprite>();
    auto second = std::make_unique<Sprite>();
    holder.addChild(first.get());
    holder.addChild(second.get());
    const int keptBefore = kept();
    {
        Table64ListController controller(std::move(list), &strip, std::move(clips), std::move(first),
                                         std::move(second));
        EXPECT_EQ(holder.getNumChildren(), 5);
    }
    EXPECT_EQ(holder.getNumChildren(), 0);
    EXPECT_EQ(item.getParent(), nullptr);
    EXPECT_EQ(strip.getListener(), nullptr);
    EXPECT_EQ(kept(), keptBefore + 3);
    // The next request for the export takes a kept clip back.
    bool created = true;
    std::unique_ptr<MovieClip> again =
        acquireClipExport(String(list_utilities::kRangeClipFile), list_utilities::kRangeRowExport, created);
    EXPECT_FALSE(created);
    EXPECT_NE(std::find(made.begin(), made.end(), again.get()), made.end());
}

// Clips of a file built in code go back to that file too (not deleted as clips of an unknown file): the next
// request for their export takes one of them back.
TEST_F(Table64ListControllerTest, ClipsOfABuiltInFileGoBackToThatFile) {
    ClipFileWriter w;
    w.addTimeline(1, {});
    w.addExport("strip_part", 1);
    const auto bytes = w.write();
    const String name("builtin/table64_parts.qc");
    registerBuiltInClipFile(name, std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), name)));
    Sprite holder;
    Table64ListController::Clips clips;
    std::vector<MovieClip*> made;
    for (std::unique_ptr<MovieClip>& clip : clips) {
        clip = acquirePanelPart(name, String("strip_part"));
        ASSERT_NE(clip, nullptr);
        holder.addChild(clip.get());
        made.push_back(clip.get());
    }
    {
        Table64ListController controller(nullptr, nullptr, std::move(clips), nullptr, nullptr);
    }
    EXPECT_EQ(holder.getNumChildren(), 0);
    std::vector<std::unique_ptr<MovieClip>> again;
    for (int i = 0; i < 3; ++i) {
        again.push_back(acquirePanelPart(name, String("strip_part")));
        EXPECT_NE(std::find(made.begin(), made.end(), again.back().get()), made.end()) << "request " << i;
    }
    registerBuiltInClipFile(name, nullptr);
}

// The strip button usually sits in an object the controller owns: the controller lets go of it before
// that object is deleted (the sanitizer build shows a read after the delete).
TEST_F(Table64ListControllerTest, AStripButtonInsideAnOwnedObjectIsReleasedBeforeItGoes) {
    for (const bool inFirst : {true, false}) {
        SCOPED_TRACE(inFirst ? "in the first object" : "in the second object");
        auto button = std::make_unique<GameButton>();
        GameButton* strip = button.get();
        std::unique_ptr<DisplayObject> first = inFirst ? std::move(button) : nullptr;
        std::unique_ptr<DisplayObject> second = inFirst ? nullptr : std::move(button);
        auto controller = std::make_unique<Table64ListController>(nullptr, strip, Table64ListController::Clips{},
                                                                  std::move(first), std::move(second));
        EXPECT_EQ(strip->getListener(), controller.get());
        controller.reset();
    }
}

} // namespace
} // namespace ql
