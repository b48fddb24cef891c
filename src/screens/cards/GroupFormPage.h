#pragma once

#include <cstdint>
#include <memory>

#include "ui/PagedPopup.h"

// The page of the paged popup that hosts the group form (the settings form in its create mode): the form
// is the page's only content. The server's group result (24333) lets the form send again; result code 10
// (the group was made) closes the page.

namespace ql {

class SettingsForm;

namespace group_form_page {
inline constexpr int kPageId = 5;
inline constexpr int32_t kResultType = 24333;
inline constexpr int32_t kCreatedCode = 10;
inline constexpr const char kTitleKey[] = "TID_GROUP_FORM_TITLE";
} // namespace group_form_page

class GroupFormPage final : public TabPage {
public:
    // The form the home makes for a new group: create mode, the trophy choices, a random badge row, the
    // running home's hooks.
    static std::unique_ptr<GroupFormPage> create();
    // A page over the given form (null: an empty page).
    explicit GroupFormPage(std::unique_ptr<SettingsForm> form);
    ~GroupFormPage() override;

    int handleMessage(const Message& message) override;
    void fillTitle(TextField* field) override;
    SettingsForm* form() const { return form_.get(); }

private:
    std::unique_ptr<SettingsForm> form_;
};

} // namespace ql
