/*
 * Builds a popup with a scrolled column of pressable rows and routes a pressed row by the list
 * type. The constructor fills the clip, swaps the list placeholder for a scroll view and
 * subscribes to the home's offer changes; addRow then appends items and lays the whole column out
 * again. A press arrives in onButtonPressed and goes through onRowChosen to open popups, an
 * information popup or the creator's callback. The row item and information clips are built in
 * code on first use.
 */
#include "screens/rewards/RewardListPopup.h"

#include <algorithm>

#include "app/CardRequests.h"
#include "home/Command.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "home/HomeEventLists.h"
#include "ui/Button.h"
#include "ui/ChosenRowTaker.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace rl = reward_list;

// name lives only until the return and the looked-up pointer may refer to it, so the result is a
// copy. A null lookup falls back to the key itself.
String localized(const char* key) {
    const String name(key);
    const String* text = localize(name); // may point at name
    return text != nullptr ? String(*text) : name;
}

// The row items' and the row information popup's clip file, made in code and registered once.
String itemClipFile() {
    // The static's initialiser runs on the first call only. Both users get the file name from this
    // function, so the clips are registered before one is asked for.
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{-220, -28, 220, 28, 60, 90, 140, 255}});
        w.addTextField(2, String(), {-210, -12, 210, 12});
        w.addTimeline(3, {{1, "face"}, {2, String(rl::kItemTitle)}});
        w.addExport(String(rl::kItemExport), 3);
        w.addShape(10, {{-280, -130, 280, 130, 40, 50, 80, 255}});
        w.addTextField(11, String(), {-260, -120, 260, -92});
        w.addTextField(12, String(), {-260, -70, 260, 40});
        w.addShape(13, {{-220, 60, -20, 110, 90, 90, 90, 255}});
        w.addTextField(14, String(), {-216, 74, -24, 98});
        w.addTimeline(15, {{13, "face"}, {14, "label"}});
        w.addShape(16, {{20, 60, 220, 110, 60, 160, 90, 255}});
        w.addTextField(17, String(), {24, 74, 216, 98});
        w.addTimeline(18, {{16, "face"}, {17, "label"}});
        w.addTimeline(19, {{10, "face"},
                           {11, String(Panel::kTitleField)},
                           {12, String(rl::kInfoText)},
                           {15, String(rl::kInfoCancelButton)},
                           {18, String(rl::kInfoConfirmButton)}});
        w.addExport(String(rl::kInfoExport), 19);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(rl::kItemClipFile), std::shared_ptr<ClipFile>(ClipFile::fromBytes(
                                                               bytes.data(), bytes.size(), String(rl::kItemClipFile))));
        return true;
    }();
    (void)registered;
    return String(rl::kItemClipFile);
}

} // namespace

// Keeps a reference, not a copy, so the data row must outlive the item. Without a clip the item
// still gets its name but nothing is set up to show.
RowPickerItem::RowPickerItem(const GameData& row) : row_(row) {
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(itemClipFile(), String(rl::kItemExport));
    if (clip != nullptr) {
        clip->setTextFieldText(rl::kItemTitle, row.getNameText());
        setup(std::move(clip));
    }
    setName(row.getNameText());
}

// The confirm button takes ownership of the command through PopupCommand. Null comes back when the
// clip is missing, when no popup manager exists or when the manager refuses the popup.
Popup* openRowInfoPopup(const GameData& row, std::unique_ptr<Command> command, HomeMode* home) {
    auto popup = std::make_unique<Popup>(Popup::kDefaultKind, itemClipFile(), String(rl::kInfoExport), PanelLook());
    MovieClip* clip = popup->getClip();
    if (clip == nullptr) {
        return nullptr; // the clip is missing (reported by its load)
    }
    clip->setTextFieldText(Panel::kTitleField, row.getNameText());
    clip->setTextFieldText(rl::kInfoText, localized(rl::kInfoTextKey));
    popup->addLabelledButton(rl::kInfoCancelButton, String());
    Button* confirm = command != nullptr
                          ? popup->addButtonWithCommand(rl::kInfoConfirmButton,
                                                        std::make_unique<PopupCommand>(std::move(command), home))
                          : popup->addLabelledButton(rl::kInfoConfirmButton, String());
    if (auto* labelled = dynamic_cast<GameButton*>(confirm)) {
        labelled->setLabelText(localized(rl::kInfoConfirmKey));
    }
    PopupManager* popups = PopupManager::findInstance();
    Popup* shown = popup.get();
    return popups != nullptr && popups->showPopup(std::move(popup), true, true) ? shown : nullptr;
}

// Takes the child out of the parent, wraps it and gives the wrapper the child's old matrix, so it
// appears in the same place. The parent gets a raw pointer, so the caller must keep the returned
// widget for as long as it should show.
std::unique_ptr<ScalableWidget> wrapChildAtEnd(MovieClip& parent, const char* name) {
    MovieClip* child = parent.findMovieClip(name);
    std::unique_ptr<DisplayObject> taken = child != nullptr ? parent.removeChildInstance(child) : nullptr;
    if (taken == nullptr) {
        reportError(String::format("wrapChildAtEnd: no clip child %s", name));
        return nullptr;
    }
    const Matrix2x3 matrix = taken->getMatrix();
    std::unique_ptr<ScalableWidget> widget =
        ScalableWidget::wrapClip(std::unique_ptr<MovieClip>(static_cast<MovieClip*>(taken.release())));
    widget->setMatrix(matrix);
    parent.addChild(widget.get());
    return widget;
}

void refreshScrollClipRect(ScrollView& view, float extraBottom) {
    // Clearing the rectangle first makes the view measure its content again; otherwise extraBottom
    // would pile up with each call. Two rows end at 128, so with 8 extra the bottom is 136 however
    // often this runs.
    view.setContentRect(nullptr);
    QuadRect measured = view.getContentRect();
    measured.bottom += extraBottom;
    view.setContentRect(&measured);
}

std::unique_ptr<RewardListPopup> RewardListPopup::create(int listType, int32_t amount, int32_t value, bool buttons,
                                                         HomeMode* home) {
    return std::make_unique<RewardListPopup>(listType, amount, value, buttons, home);
}

RewardListPopup::RewardListPopup(int listType, int32_t amount, int32_t value, bool buttons, HomeMode* home)
    : Popup(kKind, String(rl::kClipFile), String(rl::kExport), PanelLook()), listType_(listType), value_(value) {
    resetListArea();
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load): an empty popup
    }
    firstButton_ = addButtonWithCallback(rl::kFirstButton, [this] { onFirstDialogButton(); });
    secondButton_ = addLabelledButton(rl::kSecondButton, String());
    for (Button* button : {firstButton_, secondButton_}) {
        if (!buttons && button != nullptr) {
            button->setEnabled(false);
            button->setVisible(false);
        }
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    clip->setX(width * 0.5f); // centred across the usable width; its height place stays as drawn
    if (!setTitle(String(rl::kTitleKey))) {
        clip->setTextFieldText(Panel::kTitleField, localized(rl::kTitleKey));
    }
    if (auto* labelled = dynamic_cast<GameButton*>(firstButton_)) {
        labelled->setLabelText(String());
    }
    // contentHolder_ is still null here, so the field is looked for in content() and then in the
    // popup's own clip.
    setSubtitle(String());
    contentHolder_ = wrapChildAtEnd(*clip, rl::kContentChild);
    if (contentHolder_ != nullptr && contentHolder_->getClip() != nullptr) {
        contentHolder_->getClip()->setVisible(false);
        contentHolder_->getClip()->setChildVisible(rl::kHiddenPart, false);
    }
    if (MovieClip* box = clip->findMovieClip(rl::kAmountBox)) {
        // An amount of 3 is shown as "x3"; zero or a negative amount hides the box and leaves its
        // texts untouched.
        box->setVisible(amount > 0);
        if (amount > 0) {
            box->setTextFieldText(rl::kAmountHeading,
                                  localized(listType == rl::kBuyListType ? rl::kBuyHeadingKey : rl::kContentsHeadingKey));
            box->setTextFieldText(rl::kAmountCaption, localized(rl::kAmountCaptionKey));
            TextField::setTextKeepCentre(box->getChildByName(rl::kAmountIcon), box->findTextField(rl::kAmountText),
                                         String::format(rl::kAmountFormat, amount));
        }
    }
    buildList();
    MovieClip::layoutTexts(*clip);
    home_ = home != nullptr ? home : runningHomeMode();
    if (home_ != nullptr) {
        // home_ is a raw pointer; this weak token tells later whether the home still lives.
        homeAlive_ = home_->lifetime();
        // The destructor removes the handler by the same owner key, which it must do because the
        // lambda captures this. The check keeps a change that arrives during closing from calling
        // close again.
        home_->events().add(HomeEventLists::kOffersReplaced, this, [this](const HomeEvent&) {
            if (!isClosing() && !isClosed()) {
                close();
            }
        });
    }
}

// The home may go before the popup, so its events are touched only while the token holds. Rows and
// content holder are released here, before the base class part of the popup is destroyed.
RewardListPopup::~RewardListPopup() {
    if (home_ != nullptr && !homeAlive_.expired()) {
        home_->events().removeOwner(this);
    }
    clearList();
    contentHolder_.reset();
}

void RewardListPopup::clearList() {
    while (!rows_.empty()) {
        rows_.pop_back(); // the rows go from the last to the first (each leaves the view as it goes)
    }
    if (listArea_ != nullptr) {
        listArea_->clearContent();
    }
}

// The returned pointer stays good as more rows are added, because the vector moves the unique
// pointers and not the items; clearList ends it. The listener is what brings the item's presses to
// onButtonPressed.
RowPickerItem* RewardListPopup::addRow(const GameData& row) {
    auto item = std::make_unique<RowPickerItem>(row);
    item->setListener(this);
    RowPickerItem* added = item.get();
    rows_.push_back(std::move(item));
    layoutRows();
    return added;
}

// Rebuilds the whole column from rows_, which owns the items; the view merely shows them. Rows are
// placed by their centre: the first at 8 + 28 = 36, the next 56 + 8 = 64 further down at 100.
void RewardListPopup::layoutRows() {
    if (listArea_ == nullptr) {
        return;
    }
    listArea_->clearContent();
    float y = rl::kItemSpacing + rl::kItemHeight * 0.5f;
    for (const auto& row : rows_) {
        listArea_->addContent(row.get());
        row->setPosition(listWidth_ * 0.5f, y);
        y += rl::kItemHeight + rl::kItemSpacing;
    }
    refreshScrollClipRect(*listArea_, rl::kItemSpacing);
}

void RewardListPopup::onButtonPressed(Button& button) {
    // Rows are recognised by address. A row press ends here and does not reach the base class,
    // which gets the other buttons.
    for (const auto& row : rows_) {
        if (row.get() == &button) {
            onRowChosen(*row);
            return;
        }
    }
    Popup::onButtonPressed(button);
}

int RewardListPopup::onRowChosen(const RowPickerItem& item) {
    const GameData& row = item.row();
    if (listType_ == rl::kStripBrowserMode || listType_ == rl::kIndexedMode) {
        const PopupManager* popups = PopupManager::findInstance();
        if (popups == nullptr) {
            return 0;
        }
        const int kind = listType_ == rl::kStripBrowserMode ? rl::kStripBrowserKind : rl::kIndexedKind;
        int handed = 0;
        // Closing or finished popups are passed over, as are those without the taker interface.
        // With two popups of the kind, one of them closing, the result is at most 1.
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            Popup* open = popups->getPopupAt(i);
            if (open == nullptr || open->getPopupKind() != kind || open->isClosing() || open->isFinished()) {
                continue;
            }
            if (IChosenRowTaker* taker = queryPopupInterface<IChosenRowTaker>(open)) {
                taker->takeChosenRow(row);
                ++handed;
            }
        }
        return handed;
    }
    if (listType_ == rl::kBuyListType) {
        // Only a row the tables still hold is offered.
        if (DataTables::findRowByGlobalId(row.getGlobalId()) != &row) {
            reportError(String::format("RewardListPopup: row %d is not in the tables", row.getGlobalId()));
            return 0;
        }
        std::unique_ptr<Command> command = actions_.commandFor ? actions_.commandFor(row) : nullptr;
        // A home that has gone since the list opened takes no command.
        HomeMode* home = homeAlive_.expired() ? nullptr : home_;
        return openRowInfoPopup(row, std::move(command), home) != nullptr ? 1 : 0;
    }
    if (listType_ == rl::kContentsListType && actions_.toModel) {
        actions_.toModel(row);
        return 1;
    }
    return 0;
}

// Replaces the text field that marks the list's place with a scroll view of the same width.
// listArea_ is set only after the swap has worked, so the early returns leave it null and the
// other list methods skip the view.
void RewardListPopup::buildList() {
    MovieClip* clip = getClip();
    TextField* placeholder = clip != nullptr ? clip->findTextField(rl::kListArea) : nullptr;
    if (placeholder == nullptr) {
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    // A usable height of 640 gives 640 - 576 = 64 extra units for list and background. A lower
    // screen gives a negative value that shrinks them, with the view held at 1 unit or more.
    extraHeight_ = height - kDesignHeight;
    const QuadRect box = placeholder->getBox();
    listWidth_ = box.right - box.left;
    auto view = std::make_unique<ScrollView>(box.right - box.left, std::max(box.bottom - box.top + extraHeight_, 1.0f));
    view->setScrollX(false);
    view->setScrollY(true);
    view->setExtraOption(1);
    view->setScrollerIntOption(12);
    // Worked out before the swap, since the placeholder may no longer exist once it is replaced.
    const float x = placeholder->getX() + box.left;
    const float y = placeholder->getY() + box.top;
    Sprite* parent = placeholder->getParent();
    if (parent == nullptr || !parent->isMovieClip()) {
        return;
    }
    ScrollView* shown = view.get();
    if (static_cast<MovieClip*>(parent)->replaceChild(placeholder, std::move(view)) == nullptr) {
        return;
    }
    shown->setPosition(x, y);
    listArea_ = shown;
    if (DisplayObject* background = clip->getChildByName(rl::kBackground)) {
        background->setHeight(background->getHeight() + extraHeight_);
    }
    refreshScrollClipRect(*listArea_, 0.0f);
}

void RewardListPopup::setSubtitle(const String& text) {
    TextField* field = content() != nullptr && content()->getClip() != nullptr
                           ? content()->getClip()->findTextField(rl::kSubtitle)
                           : nullptr;
    if (field == nullptr && contentHolder_ != nullptr && contentHolder_->getClip() != nullptr) {
        field = contentHolder_->getClip()->findTextField(rl::kSubtitle);
    }
    if (field == nullptr && getClip() != nullptr) {
        field = getClip()->findTextField(rl::kSubtitle);
    }
    if (field != nullptr) {
        field->setText(text);
    }
}

void RewardListPopup::onFirstDialogButton() {
    close();
}

void RewardListPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (listArea_ != nullptr) {
        // The qualified call runs DisplayObject's own setVisible even if ScrollView overrides it.
        listArea_->DisplayObject::setVisible(true);
        listArea_->update(dt);
    }
}

} // namespace ql
