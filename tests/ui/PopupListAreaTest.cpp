#include <gtest/gtest.h>

#include <memory>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// A popup clip with the two list area instances: a three-frame clip and a text field.
std::shared_ptr<ClipFile> listAreaFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 20, 20, 255, 255, 255, 255}});
    w.addTextField(2, String(), {0, 0, 100, 20});
    w.addTimeline(3, {{1, "face"}}, 3);
    w.addTimeline(10, {{1, "bg"}, {3, "list_area"}, {2, "list_area_alt"}});
    w.addTimeline(11, {{1, "bg"}});
    w.addExport("popup", 10);
    w.addExport("bare", 11);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("list_area.qc"));
}

// Resetting the list area shows both instances again and stops the clip one at its first frame; a clip
// without them, or no clip, is left alone.
TEST(PopupListAreaTest, ResettingTheListAreaShowsItsInstancesAtTheirFirstFrame) {
    const std::shared_ptr<ClipFile> file = listAreaFile();
    ASSERT_NE(file, nullptr);
    Popup popup(18);
    popup.setClip(file->instantiateExport("popup"));
    MovieClip* clip = popup.getClip();
    ASSERT_NE(clip, nullptr);
    MovieClip* area = clip->findMovieClip("list_area");
    DisplayObject* alt = clip->getChildByName("list_area_alt");
    ASSERT_NE(area, nullptr);
    ASSERT_NE(alt, nullptr);
    area->gotoAndStop(2);
    area->setVisible(false);
    alt->setVisible(false);
    popup.resetListArea();
    EXPECT_TRUE(area->isVisible());
    EXPECT_TRUE(alt->isVisible());
    EXPECT_EQ(area->getCurrentFrame(), 0);

    Popup bare(18);
    bare.setClip(file->instantiateExport("bare"));
    bare.resetListArea();
    EXPECT_EQ(bare.getClip()->getNumChildren(), 1);
    Popup none(18);
    none.resetListArea();
    EXPECT_EQ(none.getClip(), nullptr);
}

} // namespace
} // namespace ql::test
