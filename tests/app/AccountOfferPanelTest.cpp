#include <gtest/gtest.h>

#include <string>

#include "app/AccountOffers.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedPlayerState.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// An account offer of the type, naming an account or not, over a player record named Robin with 12,500 gems.
FieldRecord accountOffer(int32_t type, bool withId, bool flag) {
    auto message = makeCatalogueMessage(type);
    FieldRecord& f = message->fields();
    if (withId) {
        f.setId("accountId", LongId(6, 5));
    }
    if (f.indexOf("flag") >= 0) {
        f.setNumber("flag", flag ? 1 : 0);
    }
    f.setText("text1", String("first"));
    if (PlayerState* player = embeddedPlayerState(f, "player")) {
        player->setName(String("Robin"));
        player->setPremiumBalance(12500);
    }
    return f;
}

// The panel over an offer shows the offer's account and keeps the kind it was opened as.
TEST(AccountOfferPanelTest, TheOfferPanelShowsTheOfferedAccountInTheModeOfItsMessage) {
    PopupManager::createInstance();
    const struct {
        int kind;
        int32_t type;
        bool withId, flag;
        int mode;
        const char* message;
    } cases[] = {
        {13, 23494, true, false, 13, "Switch to Robin (0 characters, 12,500 gems)?"},
        {13, 24221, true, false, 13, "Robin (0 characters, 12,500 gems) was found. Load it?"},
        {13, 22687, true, false, 13, "Load Robin (0 characters, 12,500 gems)?"},
        {99, 23494, true, true, 99, "Robin (0 characters, 12,500 gems) is linked elsewhere."},
        {13, 24221, false, false, 89, "No other account was found."},
        // The listed offers keep their own mode and its fixed texts.
        {101, 24204, true, false, 101, "Your account is now linked."},
        {103, 24205, true, false, 103, "Your account is no longer linked."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.kind);
        AccountOfferPopup popup(c.kind, accountOffer(c.type, c.withId, c.flag), c.type);
        ASSERT_TRUE(popup.loadClip(String(Popup::kPopupClipFile), systemMessageExport()));
        EXPECT_EQ(popup.getPopupKind(), ConnectionPopup::kKind); // a dialog type of the generic dialog
        EXPECT_EQ(popup.dialogType(), c.kind);
        EXPECT_EQ(popup.popupMode(), c.mode);
        const TextField* message = findPopupField(popup, "message");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(std::string(message->getText().c_str()), c.message);
        EXPECT_EQ(popup.message().hasTarget, c.withId && c.mode != 101 && c.mode != 103);
        EXPECT_EQ(popup.message().name, String(c.type == 24204 || c.type == 24205 ? "" : "Robin"));
    }
    PopupManager::destroyInstance();
}

} // namespace
} // namespace ql::test
