#include "screens/rewards/RewardListPopup.h"

#include <algorithm>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "home/HomeEventLists.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace rl = reward_list;

String localized(const char* key) {
    const String name(key);
    const String* text = localize(name); // may point at name
    return text != nullptr ? String(*text) : name;
}

} // namespace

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
    setSubtitle(String());
    contentHolder_ = wrapChildAtEnd(*clip, rl::kContentChild);
    if (contentHolder_ != nullptr && contentHolder_->getClip() != nullptr) {
        contentHolder_->getClip()->setVisible(false);
        contentHolder_->getClip()->setChildVisible(rl::kHiddenPart, false);
    }
    if (MovieClip* box = clip->findMovieClip(rl::kAmountBox)) {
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
        homeAlive_ = home_->lifetime();
        home_->events().add(HomeEventLists::kOffersReplaced, this, [this](const HomeEvent&) {
            if (!isClosing() && !isClosed()) {
                close();
            }
        });
    }
}

RewardListPopup::~RewardListPopup() {
    if (home_ != nullptr && !homeAlive_.expired()) {
        home_->events().removeOwner(this);
    }
    while (!rows_.empty()) {
        rows_.pop_back(); // the rows go from the last to the first
    }
    if (listArea_ != nullptr) {
        listArea_->clearContent();
    }
    contentHolder_.reset();
}

void RewardListPopup::buildList() {
    MovieClip* clip = getClip();
    TextField* placeholder = clip != nullptr ? clip->findTextField(rl::kListArea) : nullptr;
    if (placeholder == nullptr) {
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    extraHeight_ = height - kDesignHeight;
    const QuadRect box = placeholder->getBox();
    auto view = std::make_unique<ScrollView>(box.right - box.left, std::max(box.bottom - box.top + extraHeight_, 1.0f));
    view->setScrollX(false);
    view->setScrollY(true);
    view->setExtraOption(1);
    view->setScrollerIntOption(12);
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
        listArea_->DisplayObject::setVisible(true);
        listArea_->update(dt);
    }
}

} // namespace ql
