/*
 * Helpers for clips and their texts: localized lookups, styled fields with an inline row, clip
 * loading and walks over the display tree. Most accept null and then do nothing, so callers can
 * pass on lookups unchecked. The row and icon functions both go through makeInputField, which
 * decides whether a text has to be fitted again. The walks are recursive and differ in what they
 * descend into.
 */
#include "ui/TextClipSupport.h"

#include "ui/StyledTextField.h"

#include <memory>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "ui/ClipInit.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

String indexDisplayName(int index) {
    // Indexes 0 to 6 have keys of their own; any other, negative ones included, gets a key built
    // from the pattern. A key without a text is returned as the name.
    if (index >= 0 && index < 7) {
        return localizedTextOr(text_clip_support::kIndexKeys[index], text_clip_support::kIndexKeys[index]);
    }
    const String key = String::format(text_clip_support::kIndexKeyPattern, index);
    return localizedTextOr(key.c_str(), key.c_str());
}

void alignTextToBottom(TextField* field) {
    if (field == nullptr || field->getText().isEmpty()) {
        return;
    }
    const float height = field->measureTextHeight();
    const float box = field->getBoxHeight();
    if (height > 0.0f && height < box) {
        // Moves the whole field down by the free space: a text of 25 in a box of 40 moves it by
        // 15. The shift is added to the current position, so a second call on the same text would
        // move it again.
        field->setPosition(field->getX(), field->getY() + (box - height));
    }
}

void setWidgetText(ClipWidget* widget, const char* fieldName, const String& key) {
    MovieClip* clip = widget != nullptr ? widget->getClip() : nullptr;
    DisplayObject* named = clip != nullptr ? clip->findDescendantByName(String(fieldName)) : nullptr;
    // The search by name can find any kind of object, so the type is tested before the cast.
    if (named != nullptr && named->isTextField()) {
        static_cast<TextField*>(named)->setText(localizedTextOr(key.c_str(), key.c_str()));
    }
}

void markModelTextFieldsRecursive(DisplayObject* object) {
    if (object == nullptr || !object->isSprite()) {
        return;
    }
    const Sprite& sprite = *static_cast<const Sprite*>(object);
    for (int i = 0; i < sprite.getNumChildren(); ++i) {
        DisplayObject* child = sprite.getChildAt(i);
        if (child == nullptr) {
            continue;
        }
        // Only movie clips are entered; a child that is a plain sprite is passed over, although
        // the starting object may be one.
        if (child->isMovieClip()) {
            markModelTextFieldsRecursive(child);
        } else if (child->isTextField()) {
            static_cast<TextField*>(child)->setModelText(true);
        }
    }
}

ClipSlot* loadRowClipSlot(const GameData* row, MovieClip& parent, const String& placeholderName, bool fallback,
                          bool alternative) {
    // Hidden first, so the placeholder stays out of sight even when no slot can be made.
    parent.setChildVisibleByString(placeholderName, false);
    std::unique_ptr<ClipSlot> slot;
    if (row != nullptr) {
        slot = std::make_unique<ClipSlot>(row);
    } else if (!fallback) {
        return nullptr;
    } else {
        // The fallback clip comes from the popup parts' file, so the parts are registered before
        // it is loaded.
        registerPopupParts();
        slot = std::make_unique<ClipSlot>();
        slot->loadClip(String(Popup::kPopupClipFile),
                       String(alternative ? text_clip_support::kAltFallbackExport : text_clip_support::kFallbackExport));
    }
    // Returning here destroys the slot; the parent has not received it yet.
    if (slot->getClip() == nullptr) {
        return nullptr;
    }
    // Ownership moves into the call, and the caller gets a plain pointer.
    return ClipSlot::replacePlaceholder(std::move(slot), &parent, placeholderName, text_clip_support::kRowClipFit,
                                        text_clip_support::kRowClipAlign);
}

void showClipForRowKind(int entryKind, MovieClip* clip) {
    if (clip == nullptr) {
        return;
    }
    clip->setVisible(false);
    // Kinds 8, 10 and 11 use the marked frame, the others the plain one. The clip is left hidden,
    // standing at the chosen frame.
    const bool marked = entryKind == 8 || entryKind == 10 || entryKind == 11;
    const int frame =
        clip->getFrameIndexByLabel(marked ? text_clip_support::kMarkedLabel : text_clip_support::kPlainLabel);
    // A label the clip does not have falls back to frame 0.
    clip->gotoAndStop(frame >= 0 ? frame : 0);
}

void setHitRectFromNamedField(MovieClip* clip) {
    // Without the field the clip keeps the hit rectangle it had.
    if (const TextField* field = clip != nullptr ? clip->findTextField(text_clip_support::kHitAreaField) : nullptr) {
        clip->setHitRect(field->getBox());
    }
}

bool loadPopupClip(ScalableWidget& popup, const String& file, const String& exportName) {
    // Loaded before the popup is touched, so a failure leaves the old clip, its buttons and the
    // export name in place.
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(file, exportName);
    if (clip == nullptr) {
        return false;
    }
    popup.deleteButtons(); // they stand in the old clip, which goes
    popup.setClip(std::move(clip));
    popup.setExportName(exportName);
    return true;
}

TextField* makeInputField(TextField* field, const String& text, const GameData* object) {
    if (field == nullptr) {
        return nullptr;
    }
    StyledTextField* entry = TextField::toStyledField(field); // reports a field outside a clip
    if (entry == nullptr) {
        debugLog("entry field: the field stays as it is");
        return nullptr;
    }
    entry->inlineObject = object;
    entry->hasInlineObject = object != nullptr;
    entry->plainText = false;
    // A copy, taken before setText replaces the text it is compared with below.
    const String before = entry->getText();
    entry->setText(text);
    // Fitting is skipped only if the field already held this text and it was also the last one
    // fitted. If "A" was fitted and the field was since set to "B" elsewhere, a call with "B"
    // still fits it.
    if (!(text == before) || !(text == entry->lastFittedText)) {
        entry->setTextFitted(text);
        entry->lastFittedText = text;
    }
    return entry;
}

StyledTextField* setRichTextWithIcon(MovieClip* clip, const char* fieldName, const String& text, const GameData* iconRow) {
    TextField* field = clip != nullptr && fieldName != nullptr ? clip->findTextField(fieldName) : nullptr;
    if (field == nullptr) {
        debugLog(String::format("rich text: no text field '%s'", fieldName != nullptr ? fieldName : "").c_str());
        return nullptr;
    }
    // The cast holds because makeInputField returns either null or the styled field it made.
    return static_cast<StyledTextField*>(makeInputField(field, text, iconRow));
}

void setRowTextField(const GameData* row, MovieClip* clip, const String& fieldName) {
    TextField* field = clip != nullptr ? clip->findTextFieldByString(fieldName) : nullptr;
    if (field == nullptr) {
        return;
    }
    if (row == nullptr) {
        // Without a row the field is cleared, so the text of an earlier row does not stay behind.
        field->setText(String());
        return;
    }
    const String& key = row->getTextKey();
    makeInputField(field, localizedTextOr(key.c_str(), key.c_str()), row);
}

void visitChildForText(DisplayObject* child, const ChildTextWalk& root) {
    if (child == nullptr) {
        return;
    }
    // Fields are tested first, so isRefreshed is never asked about one. The callbacks work in
    // pairs, and a pair with an empty member is skipped, since calling an empty std::function
    // throws.
    if (child->isTextField()) {
        auto* field = static_cast<TextField*>(child);
        if (root.acceptsField && root.textFor && root.acceptsField(*field)) {
            field->setText(root.textFor(*field));
        }
        return;
    }
    // A refreshed child is handled as a whole: the walk does not go into it.
    if (root.isRefreshed && root.refresh && root.isRefreshed(*child)) {
        root.refresh(*child);
        return;
    }
    if (child->isSprite()) {
        auto* sprite = static_cast<Sprite*>(child);
        for (int i = 0; i < sprite->getNumChildren(); ++i) {
            visitChildForText(sprite->getChildAt(i), root);
        }
    }
}

void visitClipChildren(MovieClip* clip, const ChildTextWalk& root) {
    if (clip == nullptr) {
        return;
    }
    // Starts at the children, so the clip itself is never offered to isRefreshed.
    for (int i = 0; i < clip->getNumChildren(); ++i) {
        visitChildForText(clip->getChildAt(i), root);
    }
}

void hideChildAndReset(DisplayObject*& child) {
    if (child != nullptr) {
        child->setVisible(false);
        // The parameter is a reference to the caller's pointer, so this clears it there and a
        // second call does nothing. The object is only hidden, not removed or deleted.
        child = nullptr;
    }
}

void collectMarkedWidgets(MovieClip* clip, std::vector<MarkedWidget>& list, const String& marker,
                          const std::function<bool(const MovieClip&)>& childTest) {
    if (clip == nullptr) {
        return;
    }
    // Checked before the children, so a parent comes ahead of its descendants in the list. Results
    // are appended to what the list already holds, and an empty marker adds none.
    if (!marker.isEmpty() && instanceNameOf(*clip) == marker) {
        list.push_back(MarkedWidget{clip});
    }
    for (int i = 0; i < clip->getNumChildren(); ++i) {
        DisplayObject* child = clip->getChildAt(i);
        if (child == nullptr || !child->isMovieClip()) {
            continue;
        }
        auto* childClip = static_cast<MovieClip*>(child);
        // The test decides about the whole branch: a rejected child hides everything below it from
        // the search. The starting clip is not tested, and without a test every child clip is
        // entered.
        if (!childTest || childTest(*childClip)) {
            collectMarkedWidgets(childClip, list, marker, childTest);
        }
    }
}

} // namespace ql
