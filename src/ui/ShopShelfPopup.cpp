/*
 * Lays out a three-offer shop popup as a clip built in code and runs its purchases. The
 * constructor makes the shelf the player's wallet, instantiates the clip, finds its fields by
 * name, wires the tabs, buttons, toggle, search and links, and ends by choosing offer 0. A tab tap
 * leads to selectOffer, which redraws the card; the buy button leads to buy, which changes coins_
 * and owned_ and starts the flight that update holds back from the bag counter. Open shelves share
 * one toggle setting, its reader and a live count, which the destructor winds back.
 */
#include "ui/ShopShelfPopup.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ConnectionPopup.h"
#include "ui/CostBubbles.h"
#include "ui/InputField.h"
#include "ui/LinkTextField.h"
#include "ui/MovieClip.h"
#include "ui/PartsAnimator.h"
#include "ui/PopupManager.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace ss = shop_shelf;

constexpr const char kExport[] = "shop_shelf";
constexpr const char* kTabNames[ss::kOfferCount] = {"tab_0", "tab_1", "tab_2"};

// The boxes of the layout's text fields (the fields sit at the clip's origin).
struct FieldBox {
    const char* name;
    QuadRect box;
    uint8_t align;
    bool multiline;
};
// Boxes are left, top, right, bottom, so the search box is 240 by 21. The names must match those
// the timelines in builtInClipFile give the text fields; setUpFields skips a name it cannot find.
constexpr FieldBox kFieldBoxes[] = {
    {"search", {-185, -68, 55, -47}, 0x10, false},    {"wallet", {70, -68, 190, -47}, 0x11, false},
    {"bag", {70, -35, 190, -14}, 0x11, false},        {"offer_name", {-135, -30, -25, 30}, 0x12, true},
    {"info", {-10, -8, 190, 40}, 0x10, true},         {"price", {-190, 45, -20, 75}, 0x12, false},
    {"label", {-10, 45, 90, 75}, 0x12, false},        {"title", {-190, -118, 190, -112}, 0x12, false},
    {"tab_label_0", {-190, -110, -70, -84}, 0x12, false}, {"tab_label_1", {-60, -110, 60, -84}, 0x12, false},
    {"tab_label_2", {70, -110, 190, -84}, 0x12, false},
};

void setUpFields(MovieClip& clip, Font* font) {
    for (const FieldBox& f : kFieldBoxes) {
        if (TextField* field = static_cast<TextField*>(clip.findDescendantByName(String(f.name)));
            field != nullptr && field->isTextField()) {
            field->setFont(font);
            field->setBox(f.box);
            field->setAlignFlags(f.align);
            field->setMultiline(f.multiline);
            field->setTextColour({0.16f, 0.16f, 0.2f, 1.0f});
        }
    }
}

TextField* textField(MovieClip& clip, const char* name) {
    DisplayObject* object = clip.findDescendantByName(String(name));
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

} // namespace

const std::array<ShelfOffer, ss::kOfferCount>& ShopShelfPopup::offers() {
    // The position in this list is the tab index and also picks the exported art, offer_0 to
    // offer_2. The kind, the last number, must differ between offers: update adds up the flying
    // count per offer, so a shared kind would be counted twice.
    static const std::array<ShelfOffer, ss::kOfferCount> list = {{
        {"Gem pouch", 120, 5, 21},
        {"Elixir jar", 300, 20, 1},
        {"Card pack", 80, 3, 2},
    }};
    return list;
}

std::shared_ptr<ClipFile> ShopShelfPopup::builtInClipFile() {
    // The lambda runs on the first call and its result is kept, even a null one, so shelves share
    // the file and a failed build is not tried again.
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{-200, -120, 200, 120, 242, 235, 217, 255}});
        const float tabX[ss::kOfferCount] = {-190, -60, 70};
        for (int i = 0; i < ss::kOfferCount; ++i) {
            const float x = tabX[i];
            // Faces take ids 2 to 4 and bars 5 to 7, with 8 used right after. A fourth offer would
            // need ids 5 and 8, which are taken, so renumber before raising kOfferCount.
            w.addShape(static_cast<uint16_t>(2 + i), {{x, -110, x + 120, -80, 205, 196, 176, 255}});
            w.addShape(static_cast<uint16_t>(5 + i), {{x, -84, x + 120, -80, 40, 90, 200, 255}});
        }
        w.addShape(8, {{-190, -70, 60, -45, 255, 255, 255, 255}});
        w.addShape(9, {{-190, -35, -20, 35, 250, 240, 200, 255}});
        w.addShape(10, {{-10, 45, 90, 75, 60, 160, 90, 255}});
        w.addShape(11, {{110, 45, 140, 75, 150, 150, 150, 255}});
        w.addShape(12, {{116, 51, 134, 69, 240, 140, 40, 255}});
        w.addShape(13, {{121, 56, 129, 64, 200, 40, 40, 255}});
        w.addShape(14, {{-190, 82, 190, 114, 232, 224, 204, 255}});
        for (uint16_t id = 50; id <= 60; ++id) {
            w.addTextField(id, String());
        }
        std::vector<ClipFileFrame> tabFrames(2);
        // The first number of a placement is the position in the timeline's child list, the last
        // its colour transform. Unchecked thus shows face and label (0 and 2), and checked puts
        // the bar (1) between them.
        tabFrames[0] = {{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String("unchecked")};
        tabFrames[1] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String("checked")};
        for (int i = 0; i < ss::kOfferCount; ++i) {
            const std::string label = "tab_label_" + std::to_string(i);
            w.addTimelineFrames(static_cast<uint16_t>(21 + i),
                                {{static_cast<uint16_t>(2 + i), "face"},
                                 {static_cast<uint16_t>(5 + i), "bar"},
                                 {static_cast<uint16_t>(58 + i), String(label.c_str())}},
                                tabFrames);
        }
        w.addTimeline(30, {{11, "dot"}});
        std::vector<ClipFileFrame> looks(3);
        looks[0] = {{{0, 0xFFFF, 0xFFFF}}, String(toggle_widget::kPlainLabel)};
        looks[1] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, String(toggle_widget::kStateOneLabel)};
        looks[2] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, String(toggle_widget::kStateTwoLabel)};
        w.addTimelineFrames(31, {{30, "plain"}, {12, "mark"}, {13, "alt"}}, looks);
        w.addTimeline(32, {{31, toggle_widget::kInnerClip}});
        w.addTimeline(33, {{10, "face"}, {56, "label"}});
        // The offers' pictures: three parts each (back, main, front), popping in from their "show" frame.
        const uint8_t colours[ss::kOfferCount][3] = {{150, 80, 200}, {220, 80, 150}, {70, 120, 220}};
        ColorTransform faint;
        faint.setAlpha(0.3f);
        ColorTransform half;
        half.setAlpha(0.65f);
        const uint16_t faintIndex = w.addColorTransform(faint);
        const uint16_t halfIndex = w.addColorTransform(half);
        std::vector<ClipFileFrame> pop(3);
        pop[0] = {{{0, 0xFFFF, faintIndex}}, String(PartsAnimator::kShowLabel)};
        pop[1] = {{{0, 0xFFFF, halfIndex}}, String()};
        pop[2] = {{{0, 0xFFFF, 0xFFFF}}, String()};
        for (int i = 0; i < ss::kOfferCount; ++i) {
            const uint8_t* c = colours[i];
            // For i = 2 this gives shapes 76 to 78 and, below, timelines 86 to 88. The shapes of a
            // fourth offer would run into timeline 80.
            const auto id = static_cast<uint16_t>(70 + 3 * i);
            // The back is a paler tint of the offer's colour: 150 becomes 150 / 2 + 127 = 202.
            // Even 255 gives 254, so the cast to a byte cannot wrap.
            w.addShape(id, {{-185, -25, -135, 25, static_cast<uint8_t>(c[0] / 2 + 127), static_cast<uint8_t>(c[1] / 2 + 127),
                             static_cast<uint8_t>(c[2] / 2 + 127), 255}});
            w.addShape(static_cast<uint16_t>(id + 1), {{-175, -15, -145, 15, c[0], c[1], c[2], 255}});
            w.addShape(static_cast<uint16_t>(id + 2), {{-170, -11, -162, -3, 255, 255, 255, 255}});
            for (int part = 0; part < 3; ++part) {
                // selectOffer hands PartsAnimator just the prefix, such as offer_0, so the exports
                // must be that prefix plus the animator's own suffixes.
                const std::string name = "offer_" + std::to_string(i) + PartsAnimator::kPartSuffixes[part];
                const auto timeline = static_cast<uint16_t>(80 + 3 * i + part);
                w.addTimelineFrames(timeline, {{static_cast<uint16_t>(id + part), "art"}}, pop);
                w.addExport(String(name.c_str()), timeline);
            }
        }
        w.addTimeline(42, {});
        w.addTimeline(41, {{42, PartsAnimator::kSlotNames[0]}, {42, PartsAnimator::kSlotNames[1]}, {42, PartsAnimator::kSlotNames[2]}});
        w.addTimeline(40, {{1, "bg"},
                           {21, kTabNames[0]},
                           {22, kTabNames[1]},
                           {23, kTabNames[2]},
                           {8, "search_bg"},
                           {50, "search"},
                           {51, "wallet"},
                           {57, "bag"},
                           {9, "card"},
                           {41, "card_art"},
                           {52, "offer_name"},
                           {53, "info"},
                           {54, "price"},
                           {55, "title"},
                           {14, "receipts_bg"},
                           {33, "buy"},
                           {32, "notify"}});
        w.addExport(kExport, 40);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/shop_shelf.qc")));
    }();
    return file;
}

namespace {

// Kept in a static rather than in a shelf, so the reader the constructor installs captures nothing
// and does not depend on the life of one shelf.
std::optional<bool>* shelfSetting() {
    static std::optional<bool> value;
    return &value;
}

// The reader installed before the first open shelf put its own; back when the last one closes.
ToggleWidget::SettingReader& readerBeforeShelves() {
    static ToggleWidget::SettingReader reader;
    return reader;
}

int& liveShelves() {
    static int count = 0;
    return count;
}

} // namespace

ShopShelfPopup::ShopShelfPopup(int64_t coins) : Popup(ss::kPopupKind), coins_(std::max<int64_t>(coins, 0)) {
    setKindValue(kShopKind);
    setSize(400, 240);
    // Counted ahead of the early returns, since the destructor counts down for a shelf without a
    // clip as well.
    ++liveShelves();
    previousWallet_ = playerWallet();
    setPlayerWallet(this);
    file_ = builtInClipFile();
    if (file_ == nullptr) {
        reportError("the shop shelf's layout could not be made");
        return;
    }
    setClip(file_->instantiateExport(kExport));
    MovieClip* clip = getClip();
    // Leaving here keeps the widget pointers null, which is why later methods test them before
    // use.
    if (clip == nullptr) {
        return;
    }
    Font* font = FontManager::firstFont();
    setUpFields(*clip, font);
    if (TextField* title = textField(*clip, "title")) {
        title->setVisible(false); // the tabs name the offers
    }
    price_ = textField(*clip, "price");
    wallet_ = textField(*clip, "wallet");
    bag_ = textField(*clip, "bag");
    offerName_ = textField(*clip, "offer_name");

    for (int i = 0; i < ss::kOfferCount; ++i) {
        const std::string label = "tab_label_" + std::to_string(i);
        if (TextField* name = textField(*clip, label.c_str())) {
            name->setText(String(offers()[static_cast<size_t>(i)].name));
        }
        // The tabs are made in offer order because selectOffer and buy use the tab index directly
        // as the index into offers().
        createTabButton(kTabNames[i], tabs_, nullptr);
    }
    tabs_.setOnSelect([this](int index) { selectOffer(index); });

    buyButton_ = createCallbackButton("buy", [this] { buy(); });
    if (buyButton_ != nullptr) {
        buyButton_->setText(String("Buy"));
    }
    // The toggle shows the player's "new offers" setting, which the shelf keeps.
    *shelfSetting() = notify_;
    ToggleWidget::SettingReader before = ToggleWidget::setSettingReader([] { return *shelfSetting(); });
    // For a second shelf the returned reader is the one the first shelf put in; saving that would
    // lose the reader from before the shelves.
    if (liveShelves() == 1) {
        readerBeforeShelves() = std::move(before);
    }
    toggle_ = createToggleOnChild(*this, String("notify"));
    if (toggle_ != nullptr) {
        toggle_->setStateFromSetting();
    }

    if (TextField* field = textField(*clip, "search")) {
        search_ = createPopupTextInput(field, this);
        search_->setPlaceholder(String("Search offers"));
        search_->setMaxTextLength(32);
    }
    info_ = createLinkTextField(*clip, "info", [this](int32_t id) { onLink(id); });
    if (info_ != nullptr) {
        // onLink opens the terms for id 1 and the refund rules for id 2, so the order of the links
        // here has to stay in step with it.
        const String placeholders[4] = {String("%1"), String("%2"), String(), String()};
        const String links[4] = {String("terms of sale"), String("refund rules"), String(), String()};
        linkParts_ = fillLinkParts(*info_, String("Buying means you accept the %1 and the %2."), placeholders, links,
                                   ss::kLinkColour);
    }
    // The receipts scroll inside the lower strip, above the layout.
    receiptsView_ = std::make_unique<ScrollView>(380.0f, 32.0f);
    receiptsView_->setScrollerIntOption(12); // pinned to the top-left corner
    // At 380 by 32 from (-190, 82) the view covers exactly the receipts_bg strip, which ends at
    // (190, 114).
    receiptsView_->setPosition(-190.0f, 82.0f);
    addChild(receiptsView_.get());
    receiptList_.view = receiptsView_.get();
    tabs_.selectIndex(0);
    // Fills the card even when selectIndex did not run the hook; a second pass just rebuilds the
    // same picture and texts.
    selectOffer(0);
    showWallet();
}

ShopShelfPopup::~ShopShelfPopup() {
    // A wallet installed after this shelf stays in place; the earlier one comes back just when the
    // shelf is still the current wallet.
    if (playerWallet() == this) {
        setPlayerWallet(previousWallet_);
    }
    if (--liveShelves() == 0) {
        // A shelf made and refused while another is open keeps the shelves' reader; the last one gives
        // the reader of before back.
        ToggleWidget::setSettingReader(std::move(readerBeforeShelves()));
        readerBeforeShelves() = nullptr;
    }
    // The bubble hangs on a popup layer or on the root of the tree, not on the shelf, so it must
    // be taken off before its owner bubble_ goes.
    if (bubble_ != nullptr) {
        bubble_->content().removeAllChildren();
        bubble_->removeFromParent();
    }
    search_.reset();
    art_.reset(); // the parts leave their slots before the clip goes
    if (receiptsView_ != nullptr) {
        // Members are destroyed in reverse order of declaration, so the rows in receipts_ go
        // before the view. Without this the view would still list rows that no longer exist.
        receiptsView_->clearContent();
        receiptsView_->removeFromParent();
    }
}

void ShopShelfPopup::addReceipt(const ShelfOffer& offer) {
    auto row = std::make_unique<TextField>();
    row->setFont(FontManager::firstFont());
    row->setBox({6, 0, 374, 16});
    row->setAlignFlags(0x10);
    row->setTextColour({0.3f, 0.3f, 0.34f, 1.0f});
    row->setText(String::format("%s: %d coins", offer.name, offer.price));
    receipts_.insert(receipts_.begin(), std::move(row));
    if (static_cast<int>(receipts_.size()) > kMaxReceipts) {
        receipts_.pop_back();
    }
    // The list holds plain pointers to rows owned by receipts_, so it is rebuilt from the vector
    // after a change. Rows are 16 high, which shows two at a time in the 32 high view.
    receiptList_.items.clear();
    for (size_t i = 0; i < receipts_.size(); ++i) {
        receipts_[i]->setPosition(0.0f, 16.0f * static_cast<float>(i));
        receiptList_.items.push_back(receipts_[i].get());
    }
    receiptList_.refill();
    receiptsView_->scrollTo(0.0f, 0.0f); // the newest at the top
}

int ShopShelfPopup::priceOfMissing(int resource, int missing) const {
    // With 100 coins and a price of 300, missing is 200 and so is the result. Other resources, and
    // a missing amount of zero or less, give 0.
    return resource == ss::kCoinResource && missing > 0 ? missing : 0;
}

void ShopShelfPopup::selectOffer(int index) {
    if (index < 0 || index >= ss::kOfferCount) {
        return;
    }
    // The comparison also ends the round trip through the select hook: once the group reports this
    // index, the nested call goes straight on to the card.
    if (tabs_.getSelectedIndex() != index && index < tabs_.size()) {
        tabs_.selectIndex(index); // the tab shows checked (its select hook may come back here)
    }
    const ShelfOffer& offer = offers()[static_cast<size_t>(index)];
    // The offer's picture pops in on the card.
    art_.reset();
    // The old animator was dropped first because the new one fills the same card_art slots. It
    // gets a plain pointer to the file, which file_ keeps alive for longer than art_.
    if (MovieClip* host = getClip() != nullptr ? getClip()->findMovieClip("card_art") : nullptr) {
        art_ = std::make_unique<PartsAnimator>(file_.get(), String::format("offer_%d", index), host, false);
    }
    if (offerName_ != nullptr) {
        offerName_->setText(String::format("%s\n%d pieces", offer.name, offer.pieces));
    }
    if (price_ != nullptr) {
        setPrice(*price_, offer.price, ss::kPriceColour);
    }
}

bool ShopShelfPopup::buy() {
    // With no tab selected the index is negative, and the first offer is bought.
    const int index = std::max(tabs_.getSelectedIndex(), 0);
    const ShelfOffer& offer = offers()[static_cast<size_t>(index)];
    // An exact amount is enough: 120 coins buy the Gem pouch and leave 0.
    if (coins_ < offer.price) {
        // What is missing, and what it would cost.
        showBubble(std::make_unique<ResourceCostBubble>(buyButton_, 0, offer.price));
        return false;
    }
    coins_ -= offer.price;
    owned_ += offer.pieces;
    showWallet();
    if (receiptsView_ != nullptr) {
        addReceipt(offer);
    }
    // Done after the coins are taken, so the colour follows the new balance: 200 coins less 120
    // leave 80, too few for another Gem pouch.
    if (price_ != nullptr) {
        setPrice(*price_, offer.price, ss::kPriceColour); // red once the rest cannot pay it again
    }
    if (PopupManager* popups = PopupManager::findInstance(); popups != nullptr && buyButton_ != nullptr) {
        // Without a popup manager or a button nothing flies, and the bag counter takes the full
        // amount at the next update.
        popups->addFlyingItem(buyButton_, offer.kind, offer.pieces, false, bag_);
    }
    auto row = std::make_unique<RowBubble>(buyButton_);
    row->addRow(String::format("Bought: %s", offer.name));
    showBubble(std::move(row));
    return true;
}

void ShopShelfPopup::showBubble(std::unique_ptr<TooltipBubble> bubble) {
    if (bubble_ != nullptr) {
        bubble_->removeFromParent();
    }
    bubble_ = std::move(bubble);
    // The bubble's anchor is in stage space: it goes on the topmost layer of the screen when there is one.
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->layer(PopupManager::kLayerCount - 1).addChild(bubble_.get());
    } else {
        // Without the screen's layers: on top of the tree the shelf is in (its root is in stage space).
        Sprite* root = this;
        // A shelf that has no parent is its own root, so the bubble then becomes its child.
        while (root->getParent() != nullptr) {
            root = root->getParent();
        }
        root->addChild(bubble_.get());
    }
    bubble_->open();
}

void ShopShelfPopup::showWallet() {
    if (wallet_ != nullptr) {
        // The cast makes the argument fit %lld on platforms where int64_t is a plain long.
        wallet_->setText(String::format("%lld coins", static_cast<long long>(coins_)));
    }
}

void ShopShelfPopup::onLink(int32_t linkId) {
    const char* url = linkId == 1 ? ss::kTermsUrl : linkId == 2 ? ss::kRefundUrl : nullptr;
    if (url == nullptr) {
        return;
    }
    opened_.push_back(String(url));
    openLink(String(url));
}

void ShopShelfPopup::onButtonPressed(Button& button) {
    if (&button == toggle_) {
        // The shared setting is written before the toggle reads it back, otherwise the toggle
        // would show the old state. Returning keeps this press from the base class.
        notify_ = !notify_;
        *shelfSetting() = notify_;
        toggle_->setStateFromSetting();
        return;
    }
    Popup::onButtonPressed(button);
}

void ShopShelfPopup::update(float dt) {
    Popup::update(dt);
    if (toggle_ != nullptr) {
        toggle_->update(dt);
    }
    if (bubble_ != nullptr) {
        bubble_->update(dt);
    }
    // The bag counts what arrived; pieces still in the air are not in it yet.
    if (bag_ != nullptr) {
        int flying = 0;
        if (const PopupManager* popups = PopupManager::findInstance()) {
            for (const ShelfOffer& offer : offers()) {
                flying += popups->getFlyingCount(offer.kind);
            }
        }
        // A bought Elixir jar with 12 pieces still flying shows 20 - 12 = 8. The floor covers
        // flying items of these kinds that the shelf did not sell.
        const int shown = std::max(owned_ - flying, 0);
        // shownOwned_ starts at -1, so the first update writes the text even for 0; after that the
        // text is set again just when the number changes.
        if (shown != shownOwned_) {
            shownOwned_ = shown;
            bag_->setText(String::format("%d in the bag", shown));
        }
    }
}

} // namespace ql
