#pragma once

#include <memory>

#include "core/String.h"
#include "net/Message.h"
#include "ui/Popup.h"

// The small question popup (kind 84) that names another player's list entry and sends a prepared request
// for it (12111: the entry's id and its second id) only when the player confirms. Main thread only.

namespace ql {

class CatalogueMessage;
class ProfileSummary;

namespace confirm_request {
inline constexpr int kKind = 84;
inline constexpr int32_t kRequestType = 12111;
inline constexpr int kConfirmId = 1;
inline constexpr int kCancelId = 2;
inline constexpr const char kTitleKey[] = "TID_CONFIRM_REQUEST_TITLE";
inline constexpr const char kBodyKey[] = "TID_CONFIRM_REQUEST_BODY";
inline constexpr const char kNamePlaceholder[] = "<NAME>";
} // namespace confirm_request

class ConfirmRequestPopup final : public Popup {
public:
    // Owns `message` until it is sent; a popup that goes unconfirmed clears and deletes it.
    ConfirmRequestPopup(const String& name, std::unique_ptr<CatalogueMessage, MessageDeleter> message);
    ~ConfirmRequestPopup() override;

    // Id 1 sends the held message (once); every id closes the popup.
    void onActionButton(Button* button, int id) override;
    bool holdsMessage() const { return message_ != nullptr; }
    const String& bodyText() const { return body_; }

private:
    std::unique_ptr<CatalogueMessage, MessageDeleter> message_;
    String body_;
};

// A new 12111 for the entry (its id, its second id) in a new popup with the entry's name, shown on the
// process's popup manager. The popup shown, or null (the message dropped) when it was not shown.
ConfirmRequestPopup* openConfirmRequestForListEntry(const ProfileSummary& entry);

} // namespace ql
