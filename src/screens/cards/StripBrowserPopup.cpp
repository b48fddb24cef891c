/*
 * Lays out a popup over the usable screen: a horizontal strip in place of a placeholder field, a
 * content part at the bottom and two bars at the top corners. The constructor builds these parts
 * first, then lets the caller's builder fill the popup, and selects page 0 last. Reward notices go
 * into a parent clip given by the caller, while the popup owns the notice clips and picture slots
 * and releases them in a set order.
 */
#include "screens/cards/StripBrowserPopup.h"

#include <utility>

#include "app/CodedBreadcrumbs.h"
#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "data/RowFactory.h"
#include "data/rows/Table52Data.h"
#include "home/HomeContext.h"
#include "render/BatchRenderer.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace sb = strip_browser;

// A key without a text is shown as the key itself. The text is copied because the result must
// outlive the local name.
String localized(const char* key) {
    const String name(key);
    const String* text = localize(name); // may point at name
    return text != nullptr ? String(*text) : name;
}

PanelLook withoutCloseButton() {
    PanelLook look;
    look.fullScreen = true; // the frame brings no close button; the bars carry the buttons
    return look;
}

} // namespace

std::unique_ptr<ClipSlot> StripBrowserPopup::noticePicture(const GameData* item) {
    // The row class is tested as well as the table id because the static_cast below checks nothing
    // itself.
    if (item == nullptr || item->getTableId() != 52 || item->getTable() == nullptr ||
        item->getTable()->getRowClassId() != rowClassId<Table52Data>()) {
        return nullptr;
    }
    const auto* row = static_cast<const Table52Data*>(item);
    const String& exportName = row->getClipExport();
    // Drops the first 10 characters: a 14-character name keeps its last 4 between prefix and
    // suffix, and a name of 10 or fewer gives an empty tail.
    const String tail = exportName.length() > 10 ? exportName.substring(10) : String();
    return std::make_unique<DataClipSlot>(row->getClipFile(),
                                          String(sb::kNoticePicturePrefix) + tail + String(sb::kNoticePictureSuffix));
}

StripBrowserPopup::StripBrowserPopup(ContentBuilder builder)
    : Popup(kKind, String(sb::kClipFile), String(sb::kExport), withoutCloseButton()) {
    pageState_ = PageState{};
    PopupManager* popups = PopupManager::findInstance();
    if (popups != nullptr) {
        popups->removeAllFlyingItems();
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    MovieClip* clip = getClip();
    // With a usable height of 800 the content goes to y -400 and the clip to -400 + 400 = 0;
    // further down, the bars are set at -400 and the content part at 400.
    const float y = -height * 0.5f;
    if (content() != nullptr) {
        content()->setY(y);
    }
    if (clip != nullptr) {
        clip->setY(y + height * 0.5f);
    }
    if (!setTitle(String(sb::kTitleKey)) && clip != nullptr) {
        clip->setTextFieldText(Panel::kTitleField, localized(sb::kTitleKey));
    }
    setSubtitle(String(sb::kSubtitleKey));
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    // The strip across the whole usable width, over its placeholder field.
    if (TextField* placeholder = clip->findTextField(sb::kStripArea)) {
        // Box and position are read while the placeholder is still in the clip, since the scroll
        // view takes its place. For a width of 1000 the view is 1002 wide and is set at x 499.
        const QuadRect box = placeholder->getBox();
        auto view = std::make_unique<ScrollView>(width + 2.0f, box.bottom - box.top);
        view->setScrollX(true);
        view->setScrollY(false);
        view->setScrollerByteOption(0);
        view->clipEnabled = false;
        view->setScrollerIntOption(12);
        const float stripY = placeholder->getY() + box.top;
        ScrollView* shown = view.get();
        // stripArea_ is set once the view is in the clip; when the exchange fails, the strip is
        // left out and the rest is still built.
        if (clip->replaceChild(placeholder, std::move(view)) != nullptr) {
            shown->setPosition(width * 0.5f - 1.0f, stripY);
            stripArea_ = shown;
        }
    }
    // The content part and its button, with its fixed label.
    contentPart_ = ScalableWidget::createFromChild(*clip, String(sb::kContentPart));
    if (contentPart_ != nullptr) {
        partButton_ = contentPart_->createGameButton(sb::kPartButton);
        if (partButton_ != nullptr) {
            if (MovieClip* face = partButton_->getDisplayClip()) {
                if (TextField* label = face->findTextField(sb::kButtonLabel)) {
                    label->setText(localized(sb::kButtonKey));
                    label->setLocked(true);
                }
            }
            partButton_->setListener(this);
        }
        contentPart_->setY(height * 0.5f);
    }
    // The two top bars, each with its button.
    const char* bars[2] = {sb::kRightBarExport, sb::kLeftBarExport};
    // Paired by index with the names above: 0 is the right bar, 1 the left.
    const float xs[2] = {width * 0.5f, -width * 0.5f};
    for (size_t i = 0; i < 2; ++i) {
        topBars_[i] = std::make_unique<ScalableWidget>(String(sb::kClipFile), String(bars[i]));
        topBarButtons_[i] = topBars_[i]->createGameButton(sb::kBarButton);
        if (topBarButtons_[i] != nullptr) {
            topBarButtons_[i]->setListener(this);
        }
        topBars_[i]->setPosition(xs[i], -height * 0.5f);
        clip->addChild(topBars_[i].get());
    }
    addAppCodedBreadcrumb(sb::kBreadcrumbCode);
    // The builder runs when the strip, content part and bars have been set up, and page 0 is
    // chosen after it so that what it added is in place. A popup without its clip has returned
    // before this, so its builder is not called.
    if (builder) {
        builder(*this);
    }
    selectPage(0);
}

StripBrowserPopup::~StripBrowserPopup() {
    // The strip sits in the clip, which the base class still holds at this point. Picture slots
    // are then released before the notice clips they were placed in.
    if (stripArea_ != nullptr) {
        stripArea_->clearContent();
    }
    noticeSlots_.clear();
    notices_.clear();
    for (auto& bar : topBars_) {
        bar.reset();
    }
}

void StripBrowserPopup::setSubtitle(const String& key) {
    MovieClip* clip = getClip();
    if (TextField* field = clip != nullptr ? clip->findTextField(sb::kSubtitle) : nullptr) {
        const String* text = localize(key);
        field->setText(text != nullptr ? String(*text) : key);
    }
}

GameButton* StripBrowserPopup::addRewardNotice(StripBrowserPopup& popup, const RewardEntry* reward,
                                               const HomeContext* context, MovieClip& parent) {
    const GameData* item = reward != nullptr ? reward->row : nullptr;
    // The reward is tested for null before its type is read, and the context must report the item
    // as new; otherwise the popup stays unchanged.
    if (reward == nullptr || reward->type != sb::kNoticeRewardType || item == nullptr || context == nullptr ||
        !context->findNewItem(item)) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> notice = createExportedClip(String(sb::kClipFile), sb::kNoticeExport);
    if (notice == nullptr) {
        return nullptr;
    }
    if (MovieClip* textPart = notice->findMovieClip(sb::kNoticeTextPart)) {
        const String name = localized(item->getTextKey().c_str());
        textPart->setTextFieldTextFitted(sb::kNoticeText,
                                         localized(sb::kNoticeKey).replace(String(sb::kNoticePlaceholder), name));
    }
    if (MovieClip* picture = notice->findMovieClip(sb::kNoticePicture)) {
        if (std::unique_ptr<ClipSlot> slot = noticePicture(item)) {
            if (auto* place = dynamic_cast<MovieClip*>(picture->getChildByName(sb::kNoticeSlotPlace))) {
                // What the place already shows is hidden, so that it does not appear together with
                // the picture put there next.
                for (int i = 0; i < place->getInstanceCount(); ++i) {
                    if (DisplayObject* inside = place->getInstance(i)) {
                        inside->setVisible(false);
                    }
                }
            }
            slot->placeAtPlaceholder(picture, String(sb::kNoticeSlotPlace), 1, 0);
            popup.noticeSlots_.push_back(std::move(slot));
        }
    }
    GameButton* button = popup.adoptGameButton(*notice, sb::kNoticeFace);
    if (button == nullptr) {
        return nullptr;
    }
    // The button climbs (with its clip) while it overlaps the parent's marker, both measured in the
    // parent's space, before the clip joins the parent.
    DisplayObject* marker = parent.getChildByName(sb::kNoticeMarker);
    // The height is read once and limits the climb: 40 allows at most 40 steps of kNoticeStep,
    // fewer when the overlap ends sooner. Without a marker there are none.
    const float steps = notice->getHeight();
    for (int i = 1; marker != nullptr && static_cast<float>(i - 1) < steps; ++i) {
        const QuadRect a = button->getBoundsIn(&parent); // the clip is not in the parent yet: its own matrix
        const QuadRect b = marker->getBounds();
        if (!a.overlaps(b)) {
            break;
        }
        notice->setY(notice->getY() - sb::kNoticeStep);
    }
    parent.addChild(notice.get());
    // The parent was given a plain pointer and the popup owns the clip; moving the unique_ptr does
    // not change the clip's address, so that pointer stays valid.
    popup.notices_.push_back(std::move(notice));
    return button;
}

} // namespace ql
