/*
 * Builds a screen part from a built-in clip file: the registrations come first, then the export is
 * instantiated, and a walk through its nested sprites fills in missing fonts.
 */
#include "ui/ScreenPartClips.h"

#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

void screenPartFonts(Sprite& sprite, Font* font) {
    for (int i = 0; i < sprite.getNumChildren(); ++i) {
        DisplayObject* child = sprite.getChildAt(i);
        if (child == nullptr) {
            continue;
        }
        if (child->isTextField()) {
            auto* field = static_cast<TextField*>(child);
            // A font set earlier is kept, so a second pass changes nothing.
            if (field->getFont() == nullptr) {
                field->setFont(font);
            }
        } else if (child->isSprite()) {
            screenPartFonts(*static_cast<Sprite*>(child), font);
        }
    }
}

} // namespace

std::unique_ptr<MovieClip> instantiateScreenPart(const String& name, const std::shared_ptr<ClipFile>& file,
                                                 const char* exportName) {
    registerPopupParts(); // the fonts of the popup fields
    registerBuiltInClipFile(name, file);
    // Gets only the file's name, so the file must be registered by now.
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(name, String(exportName));
    if (clip != nullptr) {
        setUpPopupFields(*clip);
        // With no font loaded the walk is skipped and the clip is still returned.
        if (Font* font = FontManager::firstFont()) {
            screenPartFonts(*clip, font);
        }
    }
    return clip;
}

} // namespace ql
