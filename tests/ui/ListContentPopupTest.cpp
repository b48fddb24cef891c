/*
 * Opens the list popup and checks its texts, its scrolling list and its closing button, then
 * checks when an overlay request opens it. The fixture supplies the texts by key, and the popup's
 * owner is itself such a key, which gets resolved inside the message. The overlay test reaches the
 * popup through hooks that showOverlay calls, with a manager of its own for each row.
 */
#include <gtest/gtest.h>

#include "MemoryTexts.h"
#include "FontStageTest.h"

#include <string>

#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/Button.h"
#include "ui/ListContentPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenClipOps.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

class ListContentPopupTest : public FontStageTest {
protected:
    void SetUp() override {
        FontStageTest::SetUp();
        if (!ready) {
            return;
        }
        texts.texts["TID_LIST_POPUP_TITLE"] = String("List");
        // The owner's text takes the place of <KEY>: TID_OWNER gives "your bag", so the message
        // reads "Everything in your bag:".
        texts.texts["TID_LIST_POPUP_DESC"] = String("Everything in <KEY>:");
        texts.texts["TID_LIST_POPUP_BUTTON"] = String("Close");
        texts.texts["TID_OWNER"] = String("your bag");
    }
    void TearDown() override {
        // Googletest runs TearDown even when SetUp gave up early, so the flag is tested here too.
        // Clearing the hooks drops callbacks that refer to locals of a finished test.
        if (ready) {
            setOverlayHooks({});
        }
        FontStageTest::TearDown();
    }
    static std::string textOf(const ListPopupContent& content, const char* name) {
        DisplayObject* object = content.getClip()->findDescendantByName(String(name));
        // A missing child and one that is not a text field both give "?", so a failed lookup shows
        // up as a text mismatch, not as a crash.
        return object != nullptr && object->isTextField() ? static_cast<TextField*>(object)->getText().c_str() : "?";
    }
    MemoryTexts texts;
};

TEST_F(ListContentPopupTest, TheContentNamesItsOwnerAndScrollsItsListVerticallyOnly) {
    ListContentPopup* popup = openListContentPopup(ql::test::testPopupManager(), String("TID_OWNER"), String("one\ntwo\nthree"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupKind(), list_content::kKind); // an engine kind: the paged popup keeps 4
    const ListPopupContent* content = popup->listContent();
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->getClip(), nullptr);
    EXPECT_EQ(textOf(*content, "title"), "List");
    EXPECT_EQ(textOf(*content, "message"), "Everything in your bag:");
    ASSERT_FALSE(content->buttons().empty());
    const TextField* label = findButtonField(content->buttons().front(), "ok_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getText().c_str()), "Close");
    // The content's own text stays the unresolved key; only the message shows what it resolves to.
    EXPECT_EQ(std::string(content->getText().c_str()), "TID_OWNER");
    const ScrollView* view = content->listView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->getScrollX());
    EXPECT_TRUE(view->getScrollY());
    EXPECT_EQ(view->getExtraOption(), 1);
    // The view stands in the list area, in the list text's place, and shows that text.
    const MovieClip* area = content->getClip()->findMovieClip(list_content::kListArea);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(view->getParent(), area);
    ASSERT_EQ(const_cast<ScrollView*>(view)->content().getNumChildren(), 1);
    const DisplayObject* shown = const_cast<ScrollView*>(view)->content().getChildAt(0);
    ASSERT_TRUE(shown->isTextField());
    EXPECT_EQ(std::string(static_cast<const TextField*>(shown)->getText().c_str()), "one\ntwo\nthree");
    EXPECT_FALSE(content->getClip()->getChildByName(list_content::kHiddenChild)->isVisible());
    // Showing the whole popup must not bring back the child that its content hid.
    popup->setVisible(true); // as the manager does when another popup shows
    EXPECT_FALSE(content->getClip()->getChildByName(list_content::kHiddenChild)->isVisible());
    // Its button closes the popup.
    ASSERT_FALSE(content->buttons().empty());
    content->buttons().front()->press();
    EXPECT_TRUE(popup->isClosing() || popup->isFinished());
}

TEST_F(ListContentPopupTest, AForcedOverlayRequestOpensTheListPopupFirstUnlessTheConfigurationSkipsIt) {
    struct Case {
        bool force;
        uint32_t configuration;
        bool opens;
    };
    // The last two rows show that a non-zero configuration alone does not block the popup: 0x10
    // does, 0x01 does not.
    const Case cases[] = {{true, 0u, true}, {false, 0u, false}, {true, 0x10u, false}, {true, 0x01u, true}};
    for (const Case& c : cases) {
        ql::test::testPopupManager();
        // The last hook passes no manager, yet the popup is expected in the test's manager, so
        // opening has to fall back to the current one. The first hook holds the row by reference
        // and is replaced on each pass.
        setOverlayHooks({[&c] { return c.configuration; }, nullptr,
                         [] { openListContentPopup(nullptr, String("TID_OWNER"), String()); }});
        EXPECT_EQ(showOverlay(2, c.force, nullptr), nullptr) << "no target: no overlay";
        EXPECT_EQ(ql::test::testPopupManager()->findPopupByType(ListContentPopup::kKind) != nullptr, c.opens)
            << c.force << " " << c.configuration;
        // Without this, the popup opened by the first row would still be found in the second,
        // which expects none.
        PopupManager::destroyInstance();
    }
}

} // namespace
} // namespace ql::test
