/*
 * Lays out the steps of reward groups as a scrolling grid inside a popup that stretches with the
 * screen. The constructor adapts the clip to the usable height and swaps a placeholder text field
 * for the scroll view; fillGrid then creates the reward views and places them there. The scroll
 * view refers to the views while items_ owns them, so the list has to be emptied before they are
 * destroyed. If the clip or the placeholder is missing, listArea_ stays null and filling and
 * scrolling do nothing.
 */
#include "screens/rewards/RewardGridPopup.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/String.h"
#include "data/RewardEntry.h"
#include "screens/rewards/RewardViews.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace rg = reward_grid;

// The text of a key with the number at its placeholder.
String localized(const char* key) {
    const String name(key);
    const String* text = localize(name); // may point at name
    // The text is copied while name is still alive, since the pointer may refer to that local.
    return text != nullptr ? String(*text) : name;
}

String numberedText(const char* key, int32_t number) {
    return localized(key).replace(String(rg::kNumberPlaceholder), String::format("%d", number));
}

// The title field of the popup's content (where the popup clip keeps it), else the panel's own.
void setGridTitle(Popup& popup, MovieClip& inner, const String& text) {
    if (TextField* field = inner.findTextField(Panel::kTitleField)) {
        field->setText(text);
    } else {
        popup.setTitleText(text);
    }
}

MovieClip* innerClip(const Popup& popup) {
    return popup.content() != nullptr ? popup.content()->getClip() : popup.getClip();
}

} // namespace

// Tags are compared by address, not by their text. The cast for IRewardGridPopup matters because
// the result leaves as void*: the second base may sit at another address than the object itself.
void* RewardGridPopup::popupInterface(const PopupInterfaceTag& tag) {
    if (&tag == &kPopupInterface) {
        return this;
    }
    if (&tag == &IRewardGridPopup::kPopupInterface) {
        return static_cast<IRewardGridPopup*>(this);
    }
    return Popup::popupInterface(tag);
}

RewardGridPopup::RewardGridPopup(int32_t index, bool fixedTitle)
    : Popup(kKind, String(rg::kClipFile), String(rg::kExport), PanelLook()) {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    setX(width * 0.5f);
    extraHeight_ = height - kDesignHeight;
    MovieClip* inner = innerClip(*this);
    if (inner == nullptr) {
        return; // the clip is missing (reported by its load): an empty popup
    }
    // The background grows by the whole extra height and moves by half of it. For a shape centred
    // on its origin this keeps the top edge in place: 64 more units make it 64 taller and 32
    // lower.
    if (DisplayObject* background = inner->getChildByName(rg::kBackground)) {
        background->setHeight(background->getHeight() + extraHeight_);
        background->setY(background->getY() + extraHeight_ * 0.5f);
    }
    setupCloseButton();
    TextField* subtitle = inner->findTextField(rg::kSubtitle);
    if (fixedTitle) {
        setGridTitle(*this, *inner, localized(rg::kFixedTitleKey));
        if (subtitle != nullptr) {
            subtitle->setText(localized(rg::kFixedSubtitleKey));
        }
    } else {
        setGridTitle(*this, *inner, numberedText(rg::kNumberedTitleKey, index + 1));
        if (subtitle != nullptr) {
            subtitle->setText(numberedText(rg::kNumberedSubtitleKey, index + 1));
        }
    }
    if (subtitle != nullptr) {
        subtitle->setY(subtitle->getY() + extraHeight_);
    }
    MovieClip::layoutTexts(*inner);
    // The list area over its placeholder field's stored rectangle, taller by the extra height.
    TextField* placeholder = inner->findTextField(rg::kListArea);
    if (placeholder == nullptr) {
        return;
    }
    const QuadRect box = placeholder->getBox();
    // On a screen shorter than the design height the extra height is negative, so the height is
    // held at 1 or more.
    auto view = std::make_unique<ScrollView>(box.right - box.left, std::max(box.bottom - box.top + extraHeight_, 1.0f));
    view->setScrollX(false);
    view->setScrollY(true);
    view->setScrollerByteOption(0);
    view->clipEnabled = true;
    view->setScrollerIntOption(12);
    view->setExtraOption(1);
    // The box is relative to the field's origin, so its corner is added to the field's position.
    // Both are read before replaceChild takes the placeholder away.
    const float x = placeholder->getX() + box.left;
    const float y = placeholder->getY() + box.top;
    ScrollView* shown = view.get();
    if (inner->replaceChild(placeholder, std::move(view)) != nullptr) { // the placeholder goes
        shown->setPosition(x, y);
        listArea_ = shown;
        listWidth_ = box.right - box.left;
    }
}

// The list holds plain pointers to the views, so it lets go of them before items_ deletes them.
RewardGridPopup::~RewardGridPopup() {
    if (listArea_ != nullptr) {
        listArea_->clearContent();
    }
    items_.clear();
}

void RewardGridPopup::fillGrid(const RewardGroupList& groups) {
    if (listArea_ == nullptr) {
        return;
    }
    // Sorting works on this copy, and it touches the first group only; later groups keep their
    // order.
    RewardGroupList shown = copyRewardGroupList(groups);
    if (!shown.empty()) {
        sortRewardSteps(shown.front()->steps);
    }
    size_t total = 0;
    for (const auto& group : shown) {
        total += group->steps.size();
    }
    // Three steps give three centred columns; seven give five columns and a second row of two that
    // starts at the left. Leaving at zero also keeps the division by columns below valid.
    const int columns = static_cast<int>(std::min<size_t>(total, rg::kMaxColumns));
    if (columns == 0) {
        return;
    }
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    if (std::unique_ptr<MovieClip> cell = createExportedClip(String(rg::kClipFile), rg::kCellExport)) {
        cellWidth = cell->getWidth();
        cellHeight = cell->getHeight();
    }
    const float width = listWidth_;
    const float pitchX = cellWidth + rg::kCellGap;
    const float pitchY = cellHeight + rg::kCellGap;
    int e = 0;
    for (const auto& group : shown) {
        for (const auto& step : group->steps) {
            RewardEntry entry(step->kind, step->amount, const_cast<GameData*>(step->row), 0);
            std::unique_ptr<DisplayObject> view = makeRewardSlotView(entry, rg::kItemLayout);
            // With a width of 600, a pitch of 100 and five columns, the grid starts at 50 and the
            // cell centres run from 100 to 500. e counts on across groups, so a new group does not
            // start a new row.
            const float x = width * 0.5f - pitchX * static_cast<float>(columns) * 0.5f +
                            pitchX * (static_cast<float>(e % columns) + 0.5f);
            const float y = pitchY * (std::floor(static_cast<float>(e / columns)) + 0.5f);
            view->setPosition(x, y);
            // The list gets the plain pointer first, then items_ takes ownership; the view itself
            // stays where it is when the vector grows.
            listArea_->addContent(view.get());
            items_.push_back(std::move(view));
            ++e;
        }
    }
    listArea_->updateContentSize();
    if (MovieClip* clip = getClip()) {
        MovieClip::layoutTexts(*clip);
    }
}

void RewardGridPopup::update(float dt) {
    Popup::update(dt);
    if (listArea_ != nullptr) {
        listArea_->update(dt);
    }
}

void RewardGridPopup::onButtonPressed(Button& button) {
    if (&button == closeButton()) {
        Popup::onButtonPressed(button);
    }
}

} // namespace ql
