// The name style button.
#include "screens/home/NameStyleButton.h"

#include "app/HomeCardActions.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/RowTextSupport.h"
#include "core/String.h"
#include "data/GameData.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {

NameStyleButton::~NameStyleButton() { styleRow_ = nullptr; }

std::unique_ptr<NameStyleButton> NameStyleButton::create(const GameData* styleRow, const HomeMode* home) {
    auto button = std::make_unique<NameStyleButton>();
    button->styleRow_ = styleRow;
    if (home == nullptr) {
        home = runningHomeMode();
    }
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(name_style::kClipFile), String(name_style::kClipExport));
    // The plain pointer is taken before the move, which leaves `clip` null while the steps below
    // still need the clip.
    MovieClip* shown = clip.get();
    if (clip != nullptr) {
        button->attachClip(std::move(clip));
    }
    if (shown != nullptr) {
        // A copy of the player's text source, in this style.
        std::unique_ptr<NamedRowRefs> source = createPlayerTextSource(home);
        if (source != nullptr) {
            // The row must be in the source before the next call, which fills the field from it.
            source->setRow(styleRow);
        }
        setChildTextFromTextSource(*shown, name_style::kNameField, source.get());
        const HomeSettings* progress = home != nullptr ? home->logic().getProgress() : nullptr;
        // Rows are compared by address. A null style row is ruled out first, so it gives frame 1
        // even when the player's headRowB is null too.
        const bool own = styleRow != nullptr && progress != nullptr && progress->headRowB == styleRow;
        shown->gotoAndStop(own ? 0 : 1);
    }
    // This runs without a clip as well, so the caller gets an enabled button in either case and
    // never null.
    button->setEnabled(true);
    return button;
}

} // namespace ql
