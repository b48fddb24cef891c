/*
 * Checks that GroupEventEntryList swaps a placeholder text field for a vertical scroll area and
 * fills it with rows made by a callback. The clips come from a small file built in memory, which
 * exportOf registers on first use. The test then walks one list through its life: a failed create,
 * a successful one, three entries, one entry, none. Each setEntries drops the earlier rows before
 * the new ones count, and the row and style logs written by Row and the callback show in what
 * order that happens.
 */
#include "ui/GroupEventEntryList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipWidget.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql::group_event_entry_list_test {
namespace {

constexpr char kFile[] = "builtin/group_event_entries_test.qc";

// The layer: a placeholder field of 200 x 300; a row: a 100 x 40 face.
std::unique_ptr<MovieClip> exportOf(const char* name) {
    // The initialiser of a static local runs once, so the file is registered on the first call,
    // although exportOf is called for the layer and again for each row.
    static const bool registered = [] {
        ClipFileWriter w;
        w.addTextField(1, String(""), {0, 0, 200, 300});
        w.addShape(2, {{0, 0, 100, 40, 200, 200, 200, 255}});
        w.addTimeline(3, {{1, "entries_place"}});
        w.addTimeline(4, {{2, "face"}});
        w.addExport("layer", 3);
        w.addExport("row", 4);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(kFile), std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile))));
        return true;
    }();
    (void)registered;
    return instantiatePanelPart(String(kFile), String(name));
}

// Stands for an entry by its one answer, whether it wants wide rows, which is what the list asks
// before choosing a style.
struct Entry final : GroupEventEntryList::Entry {
    explicit Entry(bool wide) : wide(wide) {}
    bool wantsWideRows() const override { return wide; }
    bool wide;
};

// A row that notes when it goes.
class Row final : public ScalableWidget {
public:
    // The row owns its face, while the child list only refers to it. The index goes into the
    // caller's vector on destruction, so that vector has to outlive the row.
    Row(int index, std::vector<int>& gone) : index_(index), gone_(gone), face_(exportOf("row")) { addChild(face_.get()); }
    ~Row() override {
        // Detached while both are whole: face_ is destroyed before the base widget that keeps the
        // child list.
        removeChild(face_.get());
        gone_.push_back(index_);
    }
    void update(float dt) override { updated += dt; }
    float updated = 0.0f;

private:
    int index_;
    std::vector<int>& gone_;
    std::unique_ptr<MovieClip> face_;
};

TEST(GroupEventEntryListTest, TheEntriesAreRowsDownAScrollAreaInThePlaceholdersPlace) {
    std::unique_ptr<MovieClip> layer = exportOf("layer");
    ASSERT_NE(layer, nullptr);
    // Declared before the list, and so destroyed after it, because rows still alive in the list
    // write here when they go.
    std::vector<int> gone;
    std::vector<int> styles;
    GroupEventEntryList list([&](const GroupEventEntryList::Entry&, int index, int style) -> std::unique_ptr<ScalableWidget> {
        styles.push_back(style);
        return std::make_unique<Row>(index, gone);
    });
    // An unknown place fails without leaving a view behind, and the same list can still be created
    // afterwards.
    EXPECT_FALSE(list.create(*layer, nullptr, "no_such_place"));
    EXPECT_EQ(list.view(), nullptr);
    list.setEntries({}); // before create: nothing
    ASSERT_TRUE(list.create(*layer, nullptr, "entries_place"));
    EXPECT_FALSE(list.create(*layer, nullptr, "entries_place")); // once
    ScrollView* view = list.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), layer.get());
    EXPECT_EQ(layer->findTextField("entries_place"), nullptr); // the area took its place
    EXPECT_FLOAT_EQ(view->getX(), 0.0f);
    EXPECT_FLOAT_EQ(view->getY(), 0.0f);
    const QuadRect area = view->getClipRect();
    EXPECT_FLOAT_EQ(area.right - area.left, 200.0f);
    EXPECT_FLOAT_EQ(area.bottom - area.top, 300.0f);
    EXPECT_FALSE(view->getScrollX());
    EXPECT_TRUE(view->getScrollY());
    EXPECT_TRUE(layer->isInteractive());

    const Entry wide(true);
    const Entry narrow(false);
    list.setEntries({&wide, &narrow, &narrow});
    ASSERT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(list.rowStyle(), GroupEventEntryList::kWideStyle);
    EXPECT_EQ(styles, (std::vector<int>{2, 2, 2})); // the first entry chooses for all
    // Centred across the 200 wide area, each 40 high row below the ones above: centres at 20, 60, 100.
    for (size_t i = 0; i < list.rows().size(); ++i) {
        // A 100 wide row in the 200 wide area spans 50 to 150, so its centre is 100. Row 2 starts
        // below two rows of 40 and has its centre at 80 + 20 = 100.
        const QuadRect box = list.rows()[i]->getBounds();
        EXPECT_FLOAT_EQ((box.left + box.right) * 0.5f, 100.0f) << i;
        EXPECT_FLOAT_EQ((box.top + box.bottom) * 0.5f, 20.0f + 40.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(list.rows()[i]->getParent(), &view->content());
    }
    // Three rows of 40, not the 300 high area they are shown in.
    EXPECT_FLOAT_EQ(view->getContentHeight(), 120.0f);
    list.layout(0.25f);
    // The time given to layout is passed on to the rows. The cast holds because the callback above
    // makes nothing but Row.
    EXPECT_FLOAT_EQ(static_cast<Row*>(list.rows()[0].get())->updated, 0.25f);
    EXPECT_EQ(view->content().getChildCountShort(), 3);
    EXPECT_FLOAT_EQ(view->getClipRect().right, 200.0f);

    styles.clear();
    list.setEntries({&narrow});
    // The new row also has index 0 but is still alive, so exactly three entries are expected.
    EXPECT_EQ(gone, (std::vector<int>{2, 1, 0})); // the old rows, the last first
    ASSERT_EQ(list.rows().size(), 1u);
    // The style is chosen again for each set: the first entry is now narrow, which gives 1.
    EXPECT_EQ(styles, std::vector<int>{1});
    // An empty set removes the rows and their children from the content, while the view itself
    // stays usable.
    list.setEntries({});
    EXPECT_TRUE(list.rows().empty());
    EXPECT_EQ(view->content().getChildCountShort(), 0);
}

} // namespace
} // namespace ql::group_event_entry_list_test
