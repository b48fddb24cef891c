/*
 * Keeps a scrolling column of rows and a panel set that opens beside the selected one, while the
 * owner decides which entry a row stands for and what the panels do. selectRow stores the row and
 * its y and opens the panels, update passes both on every frame, and a panel press calls the owner
 * and then clears the selection. The selection is a plain pointer that owns nothing. There may be
 * no scroll list, so methods test for it before they use it.
 */
#include "screens/home/RowActionList.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/HomePanelSet.h"
#include "ui/ClipWidget.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// A null clip or a missing field is skipped. The key is also passed as the fallback text.
void setFieldText(MovieClip* clip, const char* field, const char* key) {
    TextField* text = clip != nullptr ? clip->findTextField(field) : nullptr;
    if (text != nullptr) {
        text->setText(localizedTextOr(key, key));
    }
}

} // namespace

// The button test must come first, as the static cast is valid only for a button; other rows count
// as not highlighted.
bool RowActionOwner::rowIsHighlighted(const DisplayObject& row) const {
    return row.isButton() && static_cast<const Button&>(row).getState() == Button::kPressed;
}

// Asks the owner for its clip, so the owner must be able to answer rowActionClip before it builds
// the list.
RowActionList::RowActionList(RowActionOwner& owner, TextField* placeholder, float scale)
    : owner_(owner), scale_(scale) {
    // Not a limit: an eleventh row only makes the vector grow, and the rows themselves stay where
    // they are in memory.
    rows_.reserve(kRowCapacity);
    DisplayObject* parent = placeholder != nullptr ? placeholder->getParent() : nullptr;
    if (parent == nullptr || !parent->isSprite()) {
        debugLog("a row action list needs its placeholder inside a sprite");
    } else {
        auto* holder = static_cast<Sprite*>(parent);
        const QuadRect box = placeholder->getBox();
        // An empty or inverted box still gives a view of at least 1 by 1.
        scroll_ = std::make_unique<ScrollView>(std::max(box.right - box.left, 1.0f), std::max(box.bottom - box.top, 1.0f));
        scroll_->setScrollX(false);
        scroll_->setScrollY(true);
        scroll_->setScrollerByteOption(0); // no pinch zoom
        scroll_->clipEnabled = true;
        scroll_->setScrollerIntOption(list_layout::kListAlignment);
        // Using the placeholder's index keeps the list at the same depth among its siblings.
        holder->addChildAt(scroll_.get(), holder->getChildIndex(placeholder));
        // The box is relative to the placeholder: with x 100 and a left edge of -20 the list
        // starts at 80.
        scroll_->setPosition(placeholder->getX() + box.left, placeholder->getY() + box.top);
        placeholder->setVisible(false);
        placeholder->setInteractive(false);
    }
    panelSet_ = std::make_unique<HomePanelSet>(this, owner_.rowActionClip());
    panelSet_->addPanel(kGroupPanel);
    panelSet_->addPanel(kRowActionPanel);

    registerSampleScreenClips();
    const String file(sample_clips::kHomePanelsFile);
    header_ = instantiatePanelPart(file, String(kHeaderExport));
    setFieldText(header_.get(), kTitleField, "row_actions.title");
    texts_ = instantiatePanelPart(file, String(kTextsExport));
    static constexpr const char* kTextKeys[] = {"row_actions.text_0", "row_actions.text_1", "row_actions.text_2",
                                                "row_actions.text_3"};
    static constexpr const char* kTextFields[] = {"text_0", "text_1", "text_2", "text_3"};
    for (int i = 0; i < 4; ++i) {
        setFieldText(texts_.get(), kTextFields[i], kTextKeys[i]);
    }
}

RowActionList::~RowActionList() {
    for (MovieClip* clip : {header_.get(), texts_.get()}) {
        if (clip != nullptr && clip->getParent() != nullptr) {
            clip->removeFromParent();
        }
    }
    header_.reset();
    texts_.reset();
    // The content is emptied while the rows still exist, so the scroll list is not left pointing
    // at destroyed ones.
    if (scroll_ != nullptr) {
        scroll_->clearContent();
    }
    rows_.clear();
    panelSet_.reset();
    if (scroll_ != nullptr && scroll_->getParent() != nullptr) {
        scroll_->removeFromParent();
    }
    scroll_.reset();
    selected_ = nullptr;
    selectedY_ = kNoY;
}

void RowActionList::selectRow(DisplayObject& row) {
    selected_ = &row;
    selectedY_ = row.getY();
    // Set for every selection, since the panel keeps the visibility that the previous row gave it.
    if (GameButton* action = panelSet_->getPanel(kRowActionPanel)) {
        action->setVisible(owner_.rowLinkIsLive(row));
    }
    panelSet_->openForTarget(owner_.rowEntry(row), nullptr, String(), row, false, true, true, 0.0f,
                             HomePanelSet::kSideByRightEdge, String(), String());
}

void RowActionList::update(float dt) {
    updateListWithPanelSet(*this, scroll_.get(), *panelSet_, selected_, selectedY_, timer_, dt);
}

// A row's update must not append to this list, because growing the vector would break the loop.
void RowActionList::updateListItems(float dt) {
    for (const std::unique_ptr<DisplayObject>& row : rows_) {
        if (auto* widget = row->isClipWidget() ? dynamic_cast<ScalableWidget*>(row.get()) : nullptr) {
            widget->update(dt);
        }
    }
}

// Despite the name, true shows the list; the panels close with either value.
void RowActionList::hideActions(bool visible) {
    if (scroll_ != nullptr) {
        scroll_->setVisible(visible);
        scroll_->setInteractive(visible);
    }
    reset();
}

DisplayObject* RowActionList::appendRow(std::unique_ptr<DisplayObject> row, float x, float& y) {
    if (row == nullptr) {
        return nullptr;
    }
    DisplayObject* added = row.get();
    if (scroll_ != nullptr) {
        scroll_->addContent(added);
    }
    // With y at 0, a row 80 high is centred at 40 and y becomes 80; a next row 60 high is centred
    // at 110 and y becomes 140.
    const float h = added->getHeight();
    added->setPosition(x, y + h * 0.5f);
    y += h;
    rows_.push_back(std::move(row));
    if (scroll_ != nullptr) {
        scroll_->updateContentSize();
    }
    return added;
}

void RowActionList::onButtonPressed(Button& button) {
    if (&button == panelSet_->getPanel(kGroupPanel)) {
        if (const LongId* entry = panelSet_->target()) {
            owner_.openGroupPage(*entry);
        }
    } else if (&button == panelSet_->getPanel(kRowActionPanel)) {
        if (selected_ != nullptr) {
            owner_.runRowAction(*selected_);
        }
    } else {
        return;
    }
    // Reset comes last because the owner's calls still need the entry and the selected row; the
    // owner must therefore not destroy the list during them. Any other button has returned above
    // and leaves the selection alone.
    reset();
}

void RowActionList::reset() {
    if (panelSet_ != nullptr) {
        panelSet_->close();
    }
    selected_ = nullptr;
    selectedY_ = kNoY;
}

} // namespace ql
