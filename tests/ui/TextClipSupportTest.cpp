#include <gtest/gtest.h>

#include "MemoryTexts.h"
#include "FontStageTest.h"

#include <memory>
#include <string>

#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "data/GameData.h"
#include "ui/PopupInputField.h"
#include "ui/PopupManager.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"
#include "ui/Stage.h"
#include "ui/TextClipSupport.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class TextClipSupportTest : public FontStageTest {
protected:
    // The named text field at any depth of the clip.
    static TextField* fieldIn(const MovieClip& clip, const char* name) {
        DisplayObject* object = clip.findDescendantByName(String(name));
        return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
    }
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
    title->setTransientColour(0xFF000000u);
    title->setDrawFlag(false);
    title->setLimit(12);
    title->resetFields();
    EXPECT_FALSE(title->isModelText());
    EXPECT_EQ(title->transientColour(), 0xFF676980u);
    EXPECT_TRUE(title->drawFlag());
    EXPECT_EQ(title->limit(), INT32_MAX);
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

TEST_F(TextClipSupportTest, ARowFieldShowsItsKeysTextAndARowlessOneIsEmptied) {
    std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
    ASSERT_NE(clip, nullptr);
    TextField* title = fieldIn(*clip, "title");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getParent(), nullptr);
    ASSERT_TRUE(title->getParent()->isMovieClip());
    auto* holder = static_cast<MovieClip*>(title->getParent());
    const String wide("An entry text for the title box of this popup");
    // The entry field takes the plain field's place under its name.
    title = makeInputField(title, wide, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(fieldIn(*clip, "title"), title);
    EXPECT_EQ(title->getText(), wide);
    EXPECT_EQ(makeInputField(nullptr, wide, nullptr), nullptr);
    // A detached row has no text key: its field shows the empty text, as a rowless one does.
    GameData row(nullptr);
    title->setText(wide);
    setRowTextField(&row, holder, String("title"));
    EXPECT_TRUE(title->getText().isEmpty());
    // Without a row the field is emptied; a missing field and a missing clip are left alone.
    title->setText(wide);
    setRowTextField(nullptr, holder, String("title"));
    EXPECT_TRUE(title->getText().isEmpty());
    // The field is looked for among the clip's own children only; missing fields and clips are left alone.
    title->setText(wide);
    if (holder != clip.get()) {
        setRowTextField(nullptr, clip.get(), String("title"));
        EXPECT_EQ(title->getText(), wide);
    }
    setRowTextField(nullptr, holder, String("no_such_field"));
    setRowTextField(nullptr, nullptr, String("title"));
}

TEST_F(TextClipSupportTest, AWalkGivesAcceptedFieldsTheirTextsAndStopsAtRefreshedObjects) {
    std::unique_ptr<MovieClip> clip = instantiatePopupPart("titled_popup");
    ASSERT_NE(clip, nullptr);
    TextField* title = fieldIn(*clip, "title");
    ASSERT_NE(title, nullptr);
    title->setText(String("before"));
    struct Case {
        bool acceptTitle;
        bool refreshMark;
        const char* title;
        int refreshed;
    };
    const Case cases[] = {{true, false, "walked title", 0}, {false, false, "before", 0}, {true, true, "walked title", 1}};
    MovieClip* mark = clip->findMovieClip("mark");
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(fieldIn(*mark, "title"), nullptr);
    for (const Case& c : cases) {
        title->setText(String("before"));
        int refreshed = 0;
        ChildTextWalk walk;
        walk.acceptsField = [&](const TextField& field) { return c.acceptTitle && &field == title; };
        walk.textFor = [](const TextField&) { return String("walked title"); };
        walk.isRefreshed = [&](const DisplayObject& object) { return c.refreshMark && &object == mark; };
        walk.refresh = [&](DisplayObject&) { ++refreshed; };
        visitClipChildren(clip.get(), walk);
        EXPECT_EQ(title->getText(), String(c.title)) << c.acceptTitle << c.refreshMark;
        EXPECT_EQ(refreshed, c.refreshed) << c.acceptTitle << c.refreshMark;
    }
    visitClipChildren(nullptr, ChildTextWalk{});
    visitChildForText(nullptr, ChildTextWalk{});
}

TEST_F(TextClipSupportTest, MarkedClipsAreCollectedWhereTheChildTestLetsTheSearchIn) {
    std::unique_ptr<MovieClip> popup = instantiatePopupPart("titled_popup");
    ASSERT_NE(popup, nullptr);
    MovieClip* mark = popup->findMovieClip("mark");
    ASSERT_NE(mark, nullptr);
    struct Case {
        const char* marker;
        bool enter;
        size_t found;
    };
    const Case cases[] = {{"mark", true, 1}, {"mark", false, 0}, {"no_such_marker", true, 0}, {"", true, 0}};
    for (const Case& c : cases) {
        std::vector<MarkedWidget> list;
        collectMarkedWidgets(popup.get(), list, String(c.marker), [&](const MovieClip&) { return c.enter; });
        ASSERT_EQ(list.size(), c.found) << c.marker << c.enter;
        if (c.found == 1) {
            EXPECT_EQ(list[0].clip, mark);
        }
    }
    // The marked clip itself is collected when the search starts at it.
    std::vector<MarkedWidget> own;
    collectMarkedWidgets(mark, own, String("mark"));
    ASSERT_EQ(own.size(), 1u);
    collectMarkedWidgets(nullptr, own);
    EXPECT_EQ(own.size(), 1u);
}

TEST_F(TextClipSupportTest, AHiddenChildIsForgottenButStaysWithItsParent) {
    std::unique_ptr<MovieClip> popup = instantiatePopupPart("titled_popup");
    ASSERT_NE(popup, nullptr);
    MovieClip* mark = popup->findMovieClip("mark");
    ASSERT_NE(mark, nullptr);
    mark->setVisible(true);
    DisplayObject* child = mark;
    hideChildAndReset(child);
    EXPECT_EQ(child, nullptr);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(popup->findMovieClip("mark"), mark);
    hideChildAndReset(child); // nothing left to hide
    EXPECT_EQ(child, nullptr);
}

class TextClipSupportResultPopup : public Popup {
public:
    TextClipSupportResultPopup() : Popup(popup_parts::kQuestionKind, String(popup_parts::kQuestionExport)) {}
    void onActionButton(Button* button, int id) override {
        buttons.push_back(button);
        ids.push_back(id);
    }
    std::vector<Button*> buttons;
    std::vector<int> ids;
};

TEST_F(TextClipSupportTest, APopupEntryHandsItsSubmitToItsPopupWithItsTag) {
    TextClipSupportResultPopup popup;
    std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
    ASSERT_NE(clip, nullptr);
    PopupInputField entry(fieldIn(*clip, "message"), &popup, 7);
    EXPECT_FALSE(entry.isSubmitted());
    EXPECT_EQ(entry.popup(), &popup);
    entry.onTextChanged(String("typed"));
    entry.onSubmit();
    EXPECT_TRUE(entry.isSubmitted());
    ASSERT_EQ(popup.ids, std::vector<int>{7});
    EXPECT_EQ(popup.buttons[0], nullptr);
    EXPECT_EQ(entry.text(), String("typed"));
    // Without a popup a submit is only remembered.
    PopupInputField alone(fieldIn(*clip, "title"), nullptr, 3);
    alone.onSubmit();
    EXPECT_TRUE(alone.isSubmitted());
    EXPECT_EQ(popup.ids.size(), 1u);
}

} // namespace
} // namespace ql::test
