/*
 * Builds a text-entry widget, types twenty characters through the keyboard path and prints how
 * many the entry kept.
 */
#include "main/HomeTourTextEntryWidget.h"

#include <memory>
#include <string>

#include "main/HomeTourLine.h"
#include "port/input/TextEntryKeys.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/SettingsForm.h"

void runHomeTourTextEntryWidget(double seconds) {
    auto widget = std::make_unique<ql::TextEntryWidget>(ql::String("Given"), ql::String(ql::settings_form::kFieldLabel));
    ql::PanelInputField* entry = widget->entry();
    if (entry == nullptr || widget->button() == nullptr || widget->secondButton() == nullptr) {
        printHomeTourLine(seconds, "text entry widget: not made");
        return;
    }
    // Read before a key is typed or the entry is touched here, so "yes" means that making the
    // widget was enough to bring the keyboard up.
    const bool shownAtOnce = entry->isShown();
    const std::string labelText(widget->button()->getLastLabelText().view());
    ql::typeText(ql::String(std::string(20, 'w').c_str()));
    printHomeTourLine(seconds,
                      "text entry widget: keyboard up at once %s, 20 keys typed, %d kept, button \"%s\", second "
                      "button style %d, given \"%s\"",
                      shownAtOnce ? "yes" : "no", entry->text().getCharacterCount(),
                      labelText.c_str(), static_cast<int>(widget->secondButton()->getStyle()),
                      widget->givenText().c_str());
    // The entry gives up the keyboard while the widget still exists; both are destroyed when the
    // function returns.
    entry->setActive(false);
}
