#include "screens/cards/RowValuesPopup.h"

#include <algorithm>
#include <utility>

#include "app/GroupEntryLists.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/ProgressTrackViews.h"
#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table64Data.h"
#include "home/HomeLogic.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace rv = row_values;

String localizedKey(const char* key) { return localized(String(key)); }

int32_t groupCurrentValue() {
    const GroupState* group = GroupState::findInstance();
    const GroupRecord* record = group != nullptr ? group->record() : nullptr;
    return record != nullptr ? record->entryValue : 0;
}

} // namespace

Table64Card::Table64Card(RowValuesPopup& owner, const Table64Data& row, int32_t value, bool showConnector)
    : row_(&row), owner_(&owner) {
    const int32_t key = row.getOrdinal();
    const int32_t currentValue = groupCurrentValue();
    std::unique_ptr<MovieClip> clip = createExportedClip(String(rv::kClipFile), rv::kCardExport);
    current_ = key == currentValue;
    passed_ = key < currentValue;
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    for (const char* name : rv::kConnectors) {
        MovieClip* connector = clip->findMovieClip(name);
        if (connector == nullptr) {
            continue;
        }
        connector->setVisible(showConnector);
        const int frames = connector->getFrameCount();
        const float p = passed_ ? 1.0f : 0.0f;
        connector->gotoAndStop(std::clamp(static_cast<int>(p * static_cast<float>(frames)), 0, std::max(frames - 1, 0)));
    }
    MovieClip* marker = clip->findMovieClip(rv::kMarker);
    if (marker != nullptr) {
        markerX_ = marker->getX();
        markerY_ = marker->getY();
        marker->gotoAndStopAtLabel(current_ ? rv::kCurrentLabel : rv::kNormalLabel);
        marker->setTextFieldText(rv::kMarkerText, current_ ? localizedKey(rv::kCurrentKey) : String());
        marker->setTextFieldText(rv::kMarkerName, localized(row.getTextKey()));
        if (HomeMode* home = runningHomeMode()) {
            showLevelOnClip(home->logic().getTierTable(), rv::kIconKind, marker->findMovieClip(rv::kMarkerIcon), key);
        }
    }
    if (DisplayObject* step = clip->getChildByName(rv::kStep)) {
        step_ = step->getX() - markerX_;
        step->setVisible(false);
    }
    setup(std::move(clip));
    setValue(value);
}

Table64Card::~Table64Card() = default;

void Table64Card::setValue(int32_t value) {
    value_ = value;
    MovieClip* clip = getDisplayClip();
    MovieClip* marker = clip != nullptr ? clip->findMovieClip(rv::kMarker) : nullptr;
    if (marker == nullptr) {
        return;
    }
    TextField* field = marker->findTextField(rv::kValueText);
    if (field == nullptr) {
        return;
    }
    TextField::setTextKeepCentre(marker->getChildByName(rv::kValueReference), field,
                                 value < 0 ? String() : String::format("%d", value));
}

RowValuesPopup::RowValuesPopup() : Popup(kKind, String(rv::kClipFile), String(rv::kExport), PanelLook()) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    addLabelledButton(rv::kInfoButton, String());
    clip->setTextFieldText(rv::kTitleField, localizedKey(rv::kTitleKey));
    clip->setTextFieldText(rv::kSubtitleField, localizedKey(rv::kSubtitleKey));
    if (MovieClip* part = clip->findMovieClip(rv::kStripPart)) {
        TextField* placeholder = part->findTextField(rv::kStripPlaceholder);
        if (DisplayObject* marker = part->getChildByName(rv::kCardsMarker)) {
            cardsY_ = marker->getY() - (placeholder != nullptr ? placeholder->getY() : 0.0f);
            marker->setVisible(false);
        }
        if (DisplayObject* spare = part->getChildByName(rv::kSpareMarker)) {
            spare->setVisible(false);
        }
        if (placeholder != nullptr) {
            const QuadRect box = placeholder->getBox();
            auto view = std::make_unique<ScrollView>(box.right - box.left, box.bottom - box.top);
            view->setScrollX(true);
            view->setScrollY(false);
            view->setExtraOption(1);
            view->setCountLeadingOffset(true);
            view->setScrollerByteOption(1);
            view->setScrollerIntOption(rv::kScrollerOption);
            view->getScroller().setDragThreshold(static_cast<float>(rv::kScrollerValue));
            ScrollView* shown = view.get();
            const float x = placeholder->getX() + box.left;
            const float y = placeholder->getY() + box.top;
            if (part->replaceChild(placeholder, std::move(view)) != nullptr) {
                shown->setPosition(x, y);
                strip_ = shown;
            }
        }
        part->setInteractive(true);
    }
    buildCards(nullptr);
    // The panel's own close button, so that whoever asks the panel for it (the back key) finds this one.
    closeButton_ = addLabelledButton(rv::kCloseButton, String(rv::kCloseKey));
    // The strip starts at the card the group stands at.
    for (const std::unique_ptr<Table64Card>& card : cards_) {
        if (card->isCurrent()) {
            if (strip_ != nullptr) {
                strip_->scrollTo(card->getX() + card->markerX(), 0.0f);
            }
            break;
        }
    }
}

RowValuesPopup::~RowValuesPopup() { clearCards(); }

void RowValuesPopup::clearCards() {
    while (!cards_.empty()) {
        cards_.pop_back();
    }
    if (strip_ != nullptr) {
        strip_->clearContent();
    }
}

void RowValuesPopup::buildCards(const std::vector<FieldRecord>* entries) {
    clearCards();
    const DataTable* table = DataTables::getTable(kTable);
    const int n = table != nullptr ? table->rowCount() : 0;
    cards_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto* row = static_cast<const Table64Data*>(table->rowAt(i));
        if (row == nullptr) {
            continue;
        }
        int32_t value = kNoValue;
        for (size_t e = 0; entries != nullptr && e < entries->size(); ++e) {
            if ((*entries)[e].number("key") == row->getOrdinal()) {
                value = static_cast<int32_t>((*entries)[e].number("value")); // the last entry of the key counts
            }
        }
        auto card = std::make_unique<Table64Card>(*this, *row, value, i < n - 1);
        if (strip_ != nullptr) {
            strip_->addContent(card.get());
        }
        cards_.push_back(std::move(card));
    }
    float x = strip_ != nullptr ? strip_->getClipRect().right * 0.5f : 0.0f;
    const float step = cards_.empty() ? 0.0f : cards_.front()->step();
    for (const std::unique_ptr<Table64Card>& card : cards_) {
        card->setPosition(x - card->markerX(), cardsY_);
        x += step;
    }
    if (strip_ != nullptr) {
        strip_->updateContentSize();
    }
}

bool RowValuesPopup::applyList(const Message& message) {
    const auto* catalogue = dynamic_cast<const CatalogueMessage*>(&message);
    if (catalogue == nullptr || message.messageType() != group_entries::kRowValuesType) {
        return false;
    }
    const FieldValue& list = catalogue->fields().at("entries");
    if (list.present) {
        buildCards(&list.records);
    }
    return true;
}

std::vector<int32_t> RowValuesPopup::values() const {
    std::vector<int32_t> out;
    out.reserve(cards_.size());
    for (const std::unique_ptr<Table64Card>& card : cards_) {
        out.push_back(card->value());
    }
    return out;
}

void RowValuesPopup::onButtonPressed(Button& button) {
    if (&button == closeButton_ && closeButton_ != nullptr) {
        close();
        return;
    }
    Popup::onButtonPressed(button);
}

void RowValuesPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (strip_ != nullptr) {
        strip_->update(dt);
    }
}

bool RowValuesPopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopupOnly();
    }
    return Panel::onTouchBegin(event);
}

bool openTable64Popup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    return popups->showPopup(std::make_unique<RowValuesPopup>(), true, true, false);
}

} // namespace ql
