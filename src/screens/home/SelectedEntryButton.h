#pragma once

#include <memory>

#include "ui/Button.h"

// The number button of the home's selected entry: a game button the entry panel puts over a text field of
// the entry selector to show the entry's number clip. Main thread only.

namespace ql {

class SelectedEntryButton final : public GameButton {
public:
    // A new button without a clip (its owner sets one up), interactive as any game button until its owner
    // says otherwise.
    static std::unique_ptr<SelectedEntryButton> create();

    SelectedEntryButton() = default;
    ~SelectedEntryButton() override = default;
};

} // namespace ql
