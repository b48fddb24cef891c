/*
 * Hosts a settings form as a child of a popup page and passes the server's answer on to it. The
 * factory builds the form and moves it into the page, which owns it from then on. handleMessage
 * first tells the form that its request was answered, then closes the page if the group was made.
 */
#include "screens/cards/GroupFormPage.h"

#include <vector>

#include "app/HomeScreenActions.h"
#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "ui/SettingsForm.h"
#include "ui/TextField.h"

namespace ql {

using namespace group_form_page;

std::unique_ptr<GroupFormPage> GroupFormPage::create() {
    std::vector<int> trophies;
    fillTrophyChoices(trophies);
    auto form = std::make_unique<SettingsForm>(false, std::move(trophies),
                                               std::vector<SettingsStyleRow>{randomSettingsFormRow()},
                                               makeHomeSettingsFormHooks(nullptr, 0));
    return std::make_unique<GroupFormPage>(std::move(form));
}

GroupFormPage::GroupFormPage(std::unique_ptr<SettingsForm> form) : TabPage(kPageId), form_(std::move(form)) {
    if (form_ != nullptr) {
        addChild(form_.get());
    }
}

GroupFormPage::~GroupFormPage() {
    // Runs before form_ is destroyed, so the page's child list doesn't keep a deleted form. The
    // parent check skips a form that no longer hangs under this page.
    if (form_ != nullptr && form_->getParent() == this) {
        removeChild(form_.get());
    }
}

int GroupFormPage::handleMessage(const Message& message) {
    if (message.messageType() != kResultType) {
        return 0;
    }
    // Done for every result code, so a refused request also reaches the form, which stays open.
    if (form_ != nullptr) {
        form_->onRequestAnswered();
    }
    const auto* result = dynamic_cast<const CatalogueMessage*>(&message);
    if (result != nullptr && result->fields().number("code") == kCreatedCode) {
        close();
    }
    return 0;
}

void GroupFormPage::fillTitle(TextField* field) {
    if (field != nullptr) {
        field->setText(localized(String(kTitleKey)));
    }
}

} // namespace ql
