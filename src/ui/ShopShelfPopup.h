#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/CheckButton.h"
#include "ui/Popup.h"
#include "ui/PriceText.h"
#include "ui/ScrollView.h"

// The shop shelf: a popup of three offers, one per tab. It shows the chosen offer with its price (red
// when the wallet cannot pay it), the coins of the wallet, a search entry, the sale terms as an
// information text whose link parts open their pages, a buy button and a "tell me about new offers"
// toggle that follows the player's setting. Buying moves the price out of the wallet and sends the
// offer's pieces flying from the button to the bag's counter under a bubble naming what was bought;
// an offer the wallet cannot pay shows a bubble with the missing coins and their price instead.
//
// Its layout is a built-in clip (the same clip-file form as the shipped ones); every text field takes the
// first font the font manager holds. While a shelf lives it is the player's wallet and the toggles'
// setting reader.

namespace ql {

class ClipFile;
class GameButton;
class LinkTextField;
class PartsAnimator;
class PanelInputField;
class TextField;
class ToggleWidget;
class TooltipBubble;

namespace shop_shelf {
inline constexpr int kPopupKind = 40;
inline constexpr int kOfferCount = 3;
inline constexpr int kCoinResource = 1;
inline constexpr uint32_t kPriceColour = 0xFF2A2A33u;
inline constexpr uint32_t kLinkColour = 0xFF1E6FD9u;
inline constexpr const char kTermsUrl[] = "https://example.com/terms-of-sale";
inline constexpr const char kRefundUrl[] = "https://example.com/refund-rules";
} // namespace shop_shelf

struct ShelfOffer {
    const char* name;
    int price;   // coins
    int pieces;  // what flies to the bag
    int kind;    // flying-item kind
};

class ShopShelfPopup : public Popup, public IPlayerWallet {
public:
    static const std::array<ShelfOffer, shop_shelf::kOfferCount>& offers();
    // The built-in layout (made once per process).
    static std::shared_ptr<ClipFile> builtInClipFile();

    explicit ShopShelfPopup(int64_t coins);
    ~ShopShelfPopup() override;

    // The tab's offer (0 to 2; others are ignored), as a tap on the tab does.
    void selectOffer(int index);
    int selectedOffer() const { return tabs_.getSelectedIndex(); }
    // Buys the chosen offer: true when the wallet paid it.
    bool buy();
    int64_t coins() const { return coins_; }
    // Items bought (the bag counter shows them less those still flying).
    int ownedItems() const { return owned_; }
    TextField* bagField() const { return bag_; }
    // The "new offers" setting the toggle shows.
    bool notifiesNewOffers() const { return notify_; }

    PanelInputField* search() const { return search_.get(); }
    LinkTextField* infoText() const { return info_; }
    ToggleWidget* toggle() const { return toggle_; }
    GameButton* buyButton() const { return buyButton_; }
    TextField* priceField() const { return price_; }
    TextField* walletField() const { return wallet_; }
    TooltipBubble* bubble() const { return bubble_.get(); }
    PartsAnimator* offerArt() const { return art_.get(); }
    // The purchases, newest first, in a scrolling list under the buttons (at most kMaxReceipts).
    static constexpr int kMaxReceipts = 20;
    ScrollView* receiptsView() const { return receiptsView_.get(); }
    int receiptCount() const { return static_cast<int>(receipts_.size()); }
    int linkParts() const { return linkParts_; }
    // The links that were opened, in order.
    const std::vector<String>& openedLinks() const { return opened_; }

    void update(float dt) override;
    void onButtonPressed(Button& button) override;

    // The wallet: coins are the primary currency and resource 1; a missing coin costs one gem.
    int64_t primaryCurrency() const override { return coins_; }
    int64_t resourceAmount(int resource) const override { return resource == shop_shelf::kCoinResource ? coins_ : 0; }
    int priceOfMissing(int resource, int missing) const override;

private:
    void showWallet();
    void addReceipt(const ShelfOffer& offer);
    void showBubble(std::unique_ptr<TooltipBubble> bubble);
    void onLink(int32_t linkId);

    std::shared_ptr<ClipFile> file_;
    TabGroup tabs_;
    std::unique_ptr<PanelInputField> search_;
    LinkTextField* info_ = nullptr;
    ToggleWidget* toggle_ = nullptr;
    GameButton* buyButton_ = nullptr;
    TextField* price_ = nullptr;
    TextField* wallet_ = nullptr;
    TextField* offerName_ = nullptr;
    TextField* bag_ = nullptr;
    std::unique_ptr<TooltipBubble> bubble_;
    std::unique_ptr<PartsAnimator> art_; // the chosen offer's picture
    std::unique_ptr<ScrollView> receiptsView_;
    std::vector<std::unique_ptr<TextField>> receipts_;
    ScrollContentList receiptList_;
    std::unique_ptr<DisplayObject> bubbleContent_;
    const IPlayerWallet* previousWallet_ = nullptr;
    std::vector<String> opened_;
    int64_t coins_ = 0;
    int owned_ = 0;
    int shownOwned_ = -1;
    int linkParts_ = 0;
    bool notify_ = true;
};

} // namespace ql
