#include <gtest/gtest.h>

#include "MemoryTexts.h"
#include "UiTestFont.h"

#include <memory>
#include <string>

#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/Stage.h"
#include "ui/TextClipSupport.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class TextClipSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveUiTestFont()) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        ASSERT_TRUE(installUiTestFont());
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        ready = true;
    }
    void TearDown() override {
        if (ready) {
            PopupManager::destroyInstance();
            setMainStage(nullptr);
            FontManager::destroy();
            GlyphCache::destroy();
        }
    }
    // The named text field at any depth of the clip.
    static TextField* fieldIn(const MovieClip& clip, const char* name) {
        DisplayObject* object = clip.findDescendantByName(String(name));
        return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
    }
    Stage stage;
    bool ready = false;
};

TEST_F(TextClipSupportTest, IndexNamesComeFromTheTableThenFromThePattern) {
    MemoryTexts texts;
    texts.texts["TID_INDEX_FIRST"] = String("First");
    texts.texts["TID_INDEX_SEVENTH"] = String("Seventh");
    texts.texts["TID_INDEX_7"] = String("Eighth");
    const std::pair<int, const char*> cases[] = {
        {0, "First"}, {6, "Seventh"}, {7, "Eighth"}, {1, "TID_INDEX_SECOND"}, {-1, "TID_INDEX_-1"}, {12, "TID_INDEX_12"}};
    for (const auto& [index, name] : cases) {
        EXPECT_EQ(std::string(indexDisplayName(index).c_str()), name) << index;
    }
}

TEST_F(TextClipSupportTest, ATextEndsAtTheBottomOfItsBoxOnlyWhenItIsShorter) {
    struct Case {
        const char* text;
        float boxHeight;
        bool moves;
    };
    const Case cases[] = {{"Short", 120.0f, true}, {"Short", 4.0f, false}, {"", 120.0f, false}};
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
        ASSERT_NE(clip, nullptr);
        TextField* field = fieldIn(*clip, "message");
        ASSERT_NE(field, nullptr);
        field->setMultiline(true);
        field->setText(String(c.text));
        field->setBoxHeight(c.boxHeight);
        const float y = field->getY();
        const float height = field->measureTextHeight();
        alignTextToBottom(field);
        if (c.moves) {
            EXPECT_GT(height, 0.0f);
            EXPECT_FLOAT_EQ(field->getY(), y + (field->getBoxHeight() - height)) << c.text << " " << c.boxHeight;
        } else {
            EXPECT_FLOAT_EQ(field->getY(), y) << c.text << " " << c.boxHeight;
        }
    }
    alignTextToBottom(nullptr);
}

TEST_F(TextClipSupportTest, ModelTextFieldsAreMarkedAtEveryDepthAndResetOneByOne) {
    std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
    ASSERT_NE(clip, nullptr);
    TextField* title = fieldIn(*clip, "title");     // inside the content clip
    TextField* label = fieldIn(*clip, "ok_label");  // inside the ok button's clip
    ASSERT_NE(title, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(title->isModelText());
    markModelTextFieldsRecursive(clip.get());
    EXPECT_TRUE(title->isModelText());
    EXPECT_TRUE(label->isModelText());
    title->resetFields();
    EXPECT_FALSE(title->isModelText());
    EXPECT_TRUE(label->isModelText());
    markModelTextFieldsRecursive(nullptr);
}

TEST_F(TextClipSupportTest, ARowlessPlaceholderShowsTheFallbackOnlyWhenAsked) {
    struct Case {
        bool fallback, alternative;
        const char* shown; // the export in the placeholder's place, or null
    };
    const Case cases[] = {{false, false, nullptr}, {true, false, "row_fallback"}, {true, true, "row_fallback_alt"}};
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> parent = instantiatePopupPart(popup_parts::kQuestionExport);
        ASSERT_NE(parent, nullptr);
        DisplayObject* placeholder = parent->getChildByName("info_btn");
        ASSERT_NE(placeholder, nullptr);
        ClipSlot* slot = loadRowClipSlot(nullptr, *parent, String("info_btn"), c.fallback, c.alternative);
        if (c.shown == nullptr) {
            EXPECT_EQ(slot, nullptr);
            EXPECT_FALSE(placeholder->isVisible()) << "the placeholder is hidden in every case";
            continue;
        }
        ASSERT_NE(slot, nullptr) << c.shown;
        ASSERT_NE(slot->getClip(), nullptr);
        EXPECT_EQ(std::string(slot->getClip()->getExportName().c_str()), c.shown);
        EXPECT_EQ(parent->getChildByName("info_btn"), slot) << "the slot took the placeholder's place";
    }
    std::unique_ptr<MovieClip> parent = instantiatePopupPart(popup_parts::kQuestionExport);
    EXPECT_EQ(loadRowClipSlot(nullptr, *parent, String("no_such_child"), true, false), nullptr);
}

TEST_F(TextClipSupportTest, AnEntrysKindChoosesTheFrameItsClipStopsAt) {
    const std::pair<int, int> cases[] = {{0, 0}, {7, 0}, {8, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 0}};
    for (const auto& [kind, frame] : cases) {
        std::unique_ptr<MovieClip> popup = instantiatePopupPart("titled_popup");
        ASSERT_NE(popup, nullptr);
        MovieClip* mark = popup->findMovieClip("mark");
        ASSERT_NE(mark, nullptr);
        mark->gotoAndStop(1);
        showClipForRowKind(kind, mark);
        EXPECT_EQ(mark->getCurrentFrame(), frame) << kind;
        EXPECT_FALSE(mark->isVisible());
    }
    // A clip without the labels stops at its first frame.
    std::unique_ptr<MovieClip> plain = instantiatePopupPart(popup_parts::kQuestionExport);
    showClipForRowKind(8, plain.get());
    EXPECT_EQ(plain->getCurrentFrame(), 0);
    showClipForRowKind(8, nullptr);
}

TEST_F(TextClipSupportTest, TheHitAreaFieldGivesItsClipAHitRectangle) {
    std::unique_ptr<MovieClip> withField = instantiatePopupPart(text_clip_support::kFallbackExport);
    std::unique_ptr<MovieClip> without = instantiatePopupPart(text_clip_support::kAltFallbackExport);
    ASSERT_NE(withField, nullptr);
    ASSERT_NE(without, nullptr);
    setHitRectFromNamedField(withField.get());
    setHitRectFromNamedField(without.get());
    ASSERT_TRUE(withField->hasHitRect());
    const QuadRect box = withField->findTextField(text_clip_support::kHitAreaField)->getBox();
    EXPECT_FLOAT_EQ(withField->getHitRect().left, box.left);
    EXPECT_FLOAT_EQ(withField->getHitRect().bottom, box.bottom);
    EXPECT_FALSE(without->hasHitRect());
    EXPECT_EQ(withField->getChildCountShort(), withField->getNumChildren());
}

TEST_F(TextClipSupportTest, AWidgetsClipIsSwappedWithItsButtonsAndTextsFollowTheKey) {
    MemoryTexts texts;
    texts.texts["TID_INDEX_FIRST"] = String("First");
    registerPopupParts();
    ScalableWidget widget;
    ASSERT_TRUE(loadPopupClip(widget, String(Popup::kPopupClipFile), String(popup_parts::kQuestionExport)));
    ASSERT_NE(widget.createGameButton("ok_btn", 1), nullptr);
    EXPECT_EQ(widget.buttons().size(), 1u);
    setWidgetText(&widget, "message", String("TID_INDEX_FIRST"));
    ASSERT_NE(fieldIn(*widget.getClip(), "message"), nullptr);
    EXPECT_EQ(std::string(fieldIn(*widget.getClip(), "message")->getText().c_str()), "First");
    // The old clip's buttons go with it; a missing export changes nothing.
    ASSERT_TRUE(loadPopupClip(widget, String(Popup::kPopupClipFile), String("titled_popup")));
    EXPECT_TRUE(widget.buttons().empty());
    EXPECT_EQ(std::string(widget.getExportName().c_str()), "titled_popup");
    EXPECT_FALSE(loadPopupClip(widget, String(Popup::kPopupClipFile), String("no_such_export")));
    EXPECT_EQ(std::string(widget.getExportName().c_str()), "titled_popup");
    setWidgetText(&widget, "no_such_field", String("TID_INDEX_FIRST"));
    setWidgetText(nullptr, "message", String("TID_INDEX_FIRST"));
}

} // namespace
} // namespace ql::test
