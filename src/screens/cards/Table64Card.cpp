/*
 * Turns the rows of table 64 into a horizontal run of cards. layoutTable64Cards clears the old
 * cards, builds one per row, spaces them by the distance measured in the first card's clip and
 * then sets the scrolled area. Each card compares its key with the group's value once, in its
 * constructor, so a changed group value shows only after a new layout. The card vector owns the
 * cards while the view gets plain pointers, so both must be cleared together.
 */
#include "screens/cards/Table64Card.h"

#include <algorithm>
#include <utility>

#include "app/GroupState.h"
#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table64Data.h"
#include "net/FieldTable.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace rv = row_values;

// Without a group or a record the value is 0, so rows with keys above 0 are then neither current
// nor passed.
int32_t groupCurrentValue() {
    const GroupState* group = GroupState::findInstance();
    const GroupRecord* record = group != nullptr ? group->record() : nullptr;
    return record != nullptr ? record->entryValue : 0;
}

// Scans in table order, so the first row wins when two share a key; a missing table gives null.
const Table64Data* findTable64Row(int32_t key) {
    const DataTable* table = DataTables::getTable(rv::kTable);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table64Data*>(table->rowAt(i));
        if (row != nullptr && row->getOrdinal() == key) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

bool showTable64Badge(MovieClip& clip, int32_t key) {
    const Table64Data* row = findTable64Row(key);
    // A missing row or an empty label gives -1, which hides the clip; the max below then still
    // parks it on frame 0.
    const int frame = row != nullptr && !row->getText1().isEmpty() ? clip.findFrameLabelString(row->getText1()) : -1;
    clip.gotoAndStop(std::max(frame, 0));
    clip.setVisible(frame >= 0);
    // Independent of the frame: a row whose label is not found still has its text filled in on the
    // hidden clip.
    if (row != nullptr && !row->getText2().isEmpty()) {
        if (TextField* field = clip.findTextField(row->getText2().c_str())) {
            field->setText(localized(row->getTextKey()));
        }
    }
    return frame >= 0;
}

Table64Card::Table64Card(Popup& owner, const Table64Data& row, int32_t value, bool showConnector)
    : row_(&row), owner_(&owner) {
    const int32_t key = row.getOrdinal();
    const int32_t currentValue = groupCurrentValue();
    std::unique_ptr<MovieClip> clip = createExportedClip(String(rv::kClipFile), rv::kCardExport);
    // With a group value of 3, key 2 is passed, key 3 is current and key 4 is neither. Both flags
    // are set before the early return below, so they hold even for a card without a clip, whose
    // marker position and step stay 0.
    current_ = key == currentValue;
    passed_ = key < currentValue;
    if (clip == nullptr) {
        value_ = value;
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
        // A passed card stops at the last frame, any other at frame 0: with 10 frames, 1.0 * 10 =
        // 10 is clamped to 9. The inner max keeps the upper bound from falling below 0 for a clip
        // without frames, as std::clamp needs ordered bounds.
        connector->gotoAndStop(std::clamp(static_cast<int>(p * static_cast<float>(frames)), 0, std::max(frames - 1, 0)));
    }
    MovieClip* marker = clip->findMovieClip(rv::kMarker);
    if (marker != nullptr) {
        markerX_ = marker->getX();
        markerY_ = marker->getY();
        marker->gotoAndStopAtLabel(current_ ? rv::kCurrentLabel : rv::kNormalLabel);
        marker->setTextFieldText(rv::kMarkerText, current_ ? localized(String(rv::kCurrentKey)) : String());
        marker->setTextFieldText(rv::kMarkerName, localized(row.getTextKey()));
        if (MovieClip* icon = marker->findMovieClip(rv::kMarkerIcon)) {
            showTable64Badge(*icon, key);
        }
    }
    // The clip is moved away here, so later code reaches it through getDisplayClip. setValue looks
    // its text up that way and therefore has to follow setup.
    setup(std::move(clip));
    setValue(value);
    MovieClip* shown = getDisplayClip();
    if (DisplayObject* step = shown != nullptr ? shown->getChildByName(rv::kStep) : nullptr) {
        // The child only measures: a marker at x 40 and a step child at x 240 give a step of 200.
        step_ = step->getX() - markerX_;
        step->setVisible(false);
    }
}

Table64Card::~Table64Card() = default;

const String& Table64Card::listenerText() const {
    static const String name(rv::kCardListenerName);
    return name;
}

// The number is stored before any part is looked up, so value() is right even when the clip lacks
// the text. 0 is shown as "0"; only negative numbers give an empty text.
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

void clearTable64Cards(Table64Cards& cards, ScrollView* view) {
    // Popping from the back fixes the order of deletion, which vector::clear does not promise.
    while (!cards.empty()) {
        cards.pop_back();
    }
    cards.shrink_to_fit();
    if (view != nullptr) {
        view->clearContent();
    }
}

void layoutTable64Cards(Popup& owner, ScrollView* view, float y, const std::vector<FieldRecord>* entries, Table64Cards& cards) {
    clearTable64Cards(cards, view);
    const DataTable* table = DataTables::getTable(rv::kTable);
    const int n = table != nullptr ? table->rowCount() : 0;
    cards.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto* row = static_cast<const Table64Data*>(table->rowAt(i));
        if (row == nullptr) {
            continue;
        }
        int32_t value = rv::kNoValue;
        for (size_t e = 0; entries != nullptr && e < entries->size(); ++e) {
            if ((*entries)[e].number("key") == row->getOrdinal()) {
                value = static_cast<int32_t>((*entries)[e].number("value")); // the last entry of the key counts
            }
        }
        cards.push_back(Table64Card::create(owner, *row, value, i < n - 1));
        if (view != nullptr) {
            view->addContent(cards.back().get());
        }
    }
    const float half = view != nullptr ? view->getViewWidth() * 0.5f : 0.0f;
    float x = half;
    // The first card's step serves the whole row; the check avoids front() on an empty vector.
    const float step = cards.empty() ? 0.0f : cards.front()->step();
    for (const std::unique_ptr<Table64Card>& card : cards) {
        // Places markers, not card edges. With a view 400 wide, markerX 40 and step 200, the cards
        // go to x 160, 360 and 560, which puts their markers at 200, 400 and 600.
        card->setPosition(x - card->markerX(), y);
        x += step;
    }
    if (view == nullptr) {
        return;
    }
    // Measured again, then widened so that the scrolled area starts at 0 and reaches the last card's place.
    view->setContentRect(nullptr);
    view->updateContentSize();
    const QuadRect measured = view->getContentRect();
    // x has moved one step beyond the last card, so x - step is the last marker's place (800 - 200
    // = 600 in that example). Adding half the view's width lets that marker be scrolled to the
    // middle.
    const QuadRect widened{std::min(measured.left, 0.0f), measured.top, std::max(measured.right, half + (x - step)),
                           measured.bottom};
    view->setContentRect(&widened);
}

void Table64CardPopup::onButtonPressed(Button& button) {
    // Returns after closing, so the base class does not handle the same press again.
    if (&button == closeButton_ && closeButton_ != nullptr) {
        close();
        return;
    }
    Popup::onButtonPressed(button);
}

bool Table64CardPopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopupOnly();
    }
    // Names Panel directly, so an override of this method in Popup would not run.
    return Panel::onTouchBegin(event);
}

} // namespace ql
