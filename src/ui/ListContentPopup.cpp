/*
 * Builds a popup around one content widget: the widget fills its texts from localisation keys and
 * puts the list text into a vertical scroll view, and the popup places it and closes on its
 * button. The popup owns the widget, while its clip only refers to it, which sets the order of
 * teardown. The opening function hands the finished popup to a manager.
 */
#include "ui/ListContentPopup.h"

#include <cmath>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

TextField* listContentField(const MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String(name)) : nullptr;
    // The type is checked before the cast, so a child of the same name that is no text field is
    // treated as absent.
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

void listContentSetText(const MovieClip* clip, const char* name, const String& text) {
    if (TextField* field = listContentField(clip, name)) {
        field->setText(text);
    }
}

} // namespace

ListPopupContent::ListPopupContent(const String& ownerTextKey, const String& listText) {
    setClip(instantiatePopupPart(list_content::kContentExport));
    setExportName(String(list_content::kContentExport));
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // The placeholder is also the fallback, so without a description the popup shows just the
    // owner's text; if that has no translation either, the key itself appears.
    String description = localizedTextOr(list_content::kDescriptionKey, "<KEY>");
    description = description.replace(String("<KEY>"), localizedTextOr(ownerTextKey.c_str(), ownerTextKey.c_str()));
    listContentSetText(clip, "title", localizedTextOr(list_content::kTitleKey, "List"));
    listContentSetText(clip, "message", description);
    listContentSetText(clip, "ok_label", localizedTextOr(list_content::kButtonKey, "OK"));
    setText(ownerTextKey);
    // The list text scrolls vertically only, in the list area, in the text field's place.
    listContentSetText(clip, list_content::kListText, listText);
    // The text is set before this call, while the field still stands in the clip under its own
    // name.
    listView_ = replaceChildWithScrollView(list_content::kListText);
    if (listView_ != nullptr) {
        listView_->setScrollX(false);
        listView_->setScrollY(true);
        listView_->setExtraOption(1);
        listView_->setScrollerIntOption(list_content::kScrollerDragThreshold);
    }
    clip->setChildVisible(list_content::kHiddenChild, false);
}

DisplayObject* ListPopupContent::getChildByName(const char* name, MovieClip** owner) const {
    if (DisplayObject* child = ScalableWidget::getChildByName(name, owner)) {
        return child;
    }
    // The list area's children count as the content's own (the list text among them).
    MovieClip* area = getClip() != nullptr ? getClip()->findMovieClip(list_content::kListArea) : nullptr;
    DisplayObject* child = area != nullptr && name != nullptr ? area->getChildByName(name) : nullptr;
    // `owner` is written only on a hit, so it names the clip that really holds the child, the list
    // area and not the outer clip.
    if (child != nullptr && owner != nullptr) {
        *owner = area;
    }
    return child;
}

void ListPopupContent::setVisible(bool visible) {
    ScalableWidget::setVisible(visible);
    // Hidden again after the base call, whichever value was passed, so showing the widget does not
    // bring this child up.
    if (getClip() != nullptr) {
        getClip()->setChildVisible(list_content::kHiddenChild, false);
    }
}

// The comma expression registers the parts before the base constructor gets the export name to
// make its clip from.
ListContentPopup::ListContentPopup(const String& ownerTextKey, const String& listText)
    : Popup(kKind, (registerPopupParts(), String(list_content::kPopupExport))) {
    content_ = std::make_unique<ListPopupContent>(ownerTextKey, listText);
    if (getClip() != nullptr) {
        centrePopupOfParts(*this);
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        // Only the height is set anew, in whole units: 801 usable units give 400. The x from
        // centrePopupOfParts stays.
        getClip()->setPosition(getClip()->getX(), std::floor(height * 0.5f));
        addChildToClip(content_.get());
    }
    // The callback holds `this`; the button belongs to the content, which the popup owns.
    content_->createCallbackButton("ok_btn", [this] { close(); }, 0);
    setSize(360.0f, 240.0f);
}

ListContentPopup::~ListContentPopup() {
    if (content_ != nullptr) {
        // The clip belongs to the base class and outlives content_, so the content leaves it
        // before it is destroyed.
        content_->removeFromParent();
    }
}

ListContentPopup* openListContentPopup(PopupManager* popups, const String& ownerTextKey, const String& listText) {
    popups = popups != nullptr ? popups : PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    auto made = std::make_unique<ListContentPopup>(ownerTextKey, listText);
    ListContentPopup* popup = made.get();
    // The pointer is taken before the move, and is returned only if the manager accepted the
    // popup.
    return popups->showPopup(std::move(made), true) ? popup : nullptr;
}

} // namespace ql
