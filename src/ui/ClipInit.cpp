/*
 * Loads exported clips and rewrites what they hold by instance name: text fields take localised
 * text, marked clips become buttons. loadClipInitNamed makes a clip and passes it to
 * localizeTextFields, which hands each named instance to localizeNode; that picks the next walk by
 * type, so nested clips and plain sprites are covered too. createGameButtonsByName is a separate
 * pass that a caller runs on a clip it already has.
 */
#include "ui/ClipInit.h"

#include <cctype>
#include <string>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace {

int utf8Length(std::string_view text) {
    int count = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the top bits 10, so counting the other bytes counts
        // characters: 0xC3 0xA9 counts once, for 0xC3.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

void localizeNode(DisplayObject& node, const String& name);

void localizeChildren(Sprite& sprite) {
    for (int i = 0; i < sprite.getNumChildren(); ++i) {
        localizeNode(*sprite.getChildAt(i), String());
    }
}

void localizeNode(DisplayObject& node, const String& name) {
    if (node.isTextField()) {
        localizeFromInstanceName(static_cast<TextField&>(node), name);
    } else if (node.isMovieClip()) {
        // Clips are tested before sprites because a clip is a sprite too, and only the clip walk
        // passes instance names on.
        localizeTextFields(static_cast<MovieClip&>(node));
    } else if (node.isSprite()) {
        localizeChildren(static_cast<Sprite&>(node));
    }
}

} // namespace

bool isLocalizationKeyName(const String& name) {
    const std::string_view text = name.view();
    // rfind from position 0 can match only at the start, so the rest of the name is not searched.
    return utf8Length(text) > 3 && text.rfind(clip_init::kKeyPrefix, 0) == 0;
}

void localizeFromInstanceName(TextField& field, const String& name) {
    if (!isLocalizationKeyName(name)) {
        return;
    }
    if (const String* text = localize(name)) {
        field.setText(*text);
    }
}

void localizeTextFields(MovieClip& clip) {
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        if (DisplayObject* instance = clip.getInstance(i)) {
            localizeNode(*instance, clip.getInstanceName(i));
        }
    }
}

std::unique_ptr<MovieClip> loadClipInitNamed(const String& fileName, const String& exportName) {
    // The clip files the program builds in memory first, then the loaded ones (createExportedClip).
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(fileName, exportName);
    if (clip != nullptr) {
        localizeTextFields(*clip);
    }
    return clip;
}

void createGameButtonsByName(MovieClip& clip, IButtonListener* listener, std::vector<Button*>& created) {
    for (int i = 0; i < clip.getInstanceCount(); ++i) {
        DisplayObject* instance = clip.getInstance(i);
        if (instance == nullptr || !instance->isMovieClip()) {
            continue;
        }
        const String name = clip.getInstanceName(i);
        // A marked clip is not searched further: marked clips inside it stay part of its content.
        if (name.view().find(clip_init::kButtonMarker) == std::string_view::npos) {
            createGameButtonsByName(static_cast<MovieClip&>(*instance), listener, created);
            continue;
        }
        auto button = std::make_unique<GameButton>();
        Button* raw = button.get();
        button->setName(name);
        std::unique_ptr<DisplayObject> former = clip.replaceChild(instance, std::move(button));
        // The old placement is dropped before the instance becomes content, so it does not apply
        // again inside the button.
        former->setMatrix(Matrix2x3{});
        raw->setup(std::move(former));
        raw->setListener(listener);
        raw->setInteractive(true);
        std::string key = clip_init::kButtonLabelPrefix;
        for (const char c : name.view()) {
            // Bytes from 127 up are copied as they are, which keeps multi-byte characters whole:
            // "btn_play" gives "TID_BUTTON_BTN_PLAY".
            key.push_back(static_cast<unsigned char>(c) < 127 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        }
        const String keyText(key.c_str());
        if (const String* label = localize(keyText)) {
            raw->setText(*label);
        }
        // The clip owns the button, so this pointer is good only while the clip keeps it.
        created.push_back(raw);
    }
}

} // namespace ql
