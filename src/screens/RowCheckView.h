#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/CheckButton.h"
#include "ui/DisplayObject.h"
#include "ui/Popup.h"

// Row views that follow the home: a view with a check button that shows whether the player has the row's
// state flag, and a view with a variant switch (shown when the row has more than one usable variant of
// table 52) and its companion (shown with the switch unless the linked context's configuration value 22
// is 1). Each listens to the home's progress record and refreshes on every change, until it goes (or its
// home does). A row panel is a popup over one row whose title shows the row's name and the count the
// player holds, refreshed the same way. Main thread only.

namespace ql {

class GameData;
class HomeMode;
class HomeProgressRecord;

// A view's subscription to its home's progress record: every notice runs `onChange`; the subscription
// leaves the record when it goes, unless the home went first.
class HomeProgressSubscription {
public:
    HomeProgressSubscription(HomeMode& home, std::function<void()> onChange);
    ~HomeProgressSubscription();
    HomeProgressSubscription(const HomeProgressSubscription&) = delete;
    HomeProgressSubscription& operator=(const HomeProgressSubscription&) = delete;
    // Whether the home still exists.
    bool homeAlive() const { return !home_.expired(); }

private:
    HomeProgressRecord* record_;
    std::weak_ptr<const void> home_;
};

// The index after a step through `count` variants: direction 1 forward, 0 backward, wrapping; any other
// keeps it (brought inside the list). 0 for an empty list.
int stepVariantIndex(int count, int direction, int index);
// Steps `index` through the row's usable variants (stepVariantIndex) and shows the switch when there is
// more than one. The variant shown, or null when the row has none.
const GameData* updateVariantSwitch(DisplayObject& switchWidget, const GameData* row, int direction, int& index);

class RowCheckView {
public:
    RowCheckView(const GameData* row, HomeMode& home);

    // The check shows PlayerState::hasStateFlag of the row (unchecked without a player).
    void refreshRowCheck();
    CheckButton& check() { return check_; }
    const GameData* row() const { return row_; }

private:
    const GameData* row_;
    HomeMode& home_;
    CheckButton check_;
    HomeProgressSubscription subscription_; // last: it leaves the record before the rest goes
};

class RowVariantView {
public:
    static constexpr int kCompanionConfig = 22;

    RowVariantView(const GameData* row, HomeMode& home);

    // updateVariantSwitch with the direction, then the companion's visibility. The progress record's
    // notices run it with -1 (the variant stays).
    void refreshVariantSwitch(int direction);
    Sprite& switchWidget() { return switch_; }
    Sprite& companion() { return companion_; }
    const GameData* shownVariant() const { return shown_; }

private:
    const GameData* row_;
    HomeMode& home_;
    Sprite switch_;
    Sprite companion_;
    int index_ = 0;
    const GameData* shown_ = nullptr;
    HomeProgressSubscription subscription_; // last
};

class RowPanel : public Popup {
public:
    RowPanel(int kind, const String& exportName, const GameData* row, HomeMode& home);

    // The row display: "<the row's localized name> x<count held>" in the title ("" without a row).
    void refreshRowPanel();
    const String& rowDisplay() const { return display_; }
    const GameData* row() const { return row_; }

private:
    const GameData* row_;
    HomeMode& home_;
    String display_;
    HomeProgressSubscription subscription_; // last
};

} // namespace ql
