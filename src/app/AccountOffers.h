#pragma once

#include <cstdint>
#include <string>

#include "core/String.h"
#include "net/FieldTable.h"
#include "net/Message.h"
#include "ui/ConnectionPopup.h"
#include "ui/Popup.h"

// The server's offers of another account (23494, 24221, 22687, 24204, 24205, 28689): the account-service
// bridge may take one itself; otherwise the offer opens the popup of its kind with the offer's fields: the
// bridge's own popup (99), the account-switch popup (13), or the popups of kinds 101 and 103. The
// account-switch popup's confirm button asks the server to switch to the offered account (10118); the new
// credentials then come as 20132, which keeps them and starts the game over. Main thread only.

namespace ql {

namespace account_offers {
inline constexpr int32_t kSwitchOfferType = 23494;
inline constexpr int32_t kRecoveredOfferType = 24221;
inline constexpr int32_t kPlatformOfferType = 22687;
inline constexpr int32_t kFirstListedOfferType = 24204;
inline constexpr int32_t kSecondListedOfferType = 24205;
inline constexpr int32_t kBridgeOfferType = 28689;
inline constexpr int32_t kSwitchRequestType = 10118;
inline constexpr int kBridgeDialogType = 99;
inline constexpr int kSwitchDialogType = 13;
inline constexpr int kFirstListedDialogType = 101;
inline constexpr int kSecondListedDialogType = 103;
// The notice of an offer without an account id.
inline constexpr const char kNoAccountKey[] = "TID_ACCOUNT_OFFER_NO_ID";
} // namespace account_offers

// The system message panel over an account offer, a dialog of the generic dialog's kind (3) in its dialog
// type (13, 99, 101 or 103, the panel's modes of those numbers): its title and message come from the offer
// (`type` the offer's message type, 0 when not known); it keeps the offer's fields.
class AccountOfferPopup final : public ConnectionPopup {
public:
    QL_POPUP_CLASS(AccountOfferPopup, ConnectionPopup, "account_offer")
    AccountOfferPopup(int dialogType, FieldRecord offer, int32_t type = 0);
    const FieldRecord& offer() const { return offer_; }
    int dialogType() const { return dialogType_; }
    // Button 0 of the account-switch popup confirms: 10118 with the offered account's id; the popup closes.
    // True when the request went out.
    bool onDialogButton(int index);

private:
    FieldRecord offer_;
    int dialogType_ = 0;
};

// The open account offer popup of the dialog type (null when none).
AccountOfferPopup* findAccountOfferPopup(int dialogType);

// What the system message panel reads of an offer: its texts, flag, account id and player record.
SystemMessage systemMessageOf(int32_t type, const FieldRecord& offer);

// Sends 10118 for the account id: flag 1 from the developer options (their switch negated, only while the
// Game Center friends manager exists), flag 2 false, no text. False without a message manager.
bool sendAccountSwitch(const LongId& accountId);

class AccountOffers {
public:
    static AccountOffers& instance();
    // 0 when the message is not an offer, 1 when it was handled (the caller deletes it).
    int handleMessage(MessagePtr& message);

    // The platform offer's last key text (its first text) and how often in a row it came with that key and
    // without its offer text (its second text): two keychain entries, the count as a decimal text (0 when
    // absent). An offer with its text that opens the popup empties the key entry.
    static constexpr const char* kRepeatCountEntry = "accountOffer.repeatCount";
    static constexpr const char* kRepeatKeyEntry = "accountOffer.lastKey";
    String rememberedText() const;
    int32_t rememberedCount() const;
    // Offers the bridge took, popups opened, notices shown.
    int32_t offersTakenByBridge() const { return takenByBridge_; }
    int32_t popupsOpened() const { return popupsOpened_; }
    int32_t noticesShown() const { return noticesShown_; }
    void reset() { *this = AccountOffers(); }

private:
    bool openPopup(int dialogType, const FieldRecord& offer, int32_t type);

    int32_t takenByBridge_ = 0;
    int32_t popupsOpened_ = 0;
    int32_t noticesShown_ = 0;
};

} // namespace ql
