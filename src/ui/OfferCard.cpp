/*
 * Fills a card button from one offer while it is being constructed; nothing here changes the card
 * afterwards. The constructor copies the offer, takes the caller's clip or falls back on the
 * built-in one, then sets the parts one after another by child name. The built-in clip is written
 * to bytes and parsed back by makeCardFile, and registerOfferCardParts has to run before a card
 * can be made from it. The picture hangs in a slot the card owns apart from its face, so the
 * destructor detaches it.
 */
#include "ui/OfferCard.h"

#include "core/LocalizedText.h"
#include "core/StringBuilder.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table48Data.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// offer_card: a card (-60..60, -80..80) with the picture placeholder (80 x 80) at its top, the price text
// under it, the icon beside the price, the amount and bonus badges at the top corners, the price strip at
// the bottom, the limit text over its backing and the highlight band.
std::shared_ptr<ClipFile> makeCardFile() {
    // Shapes, text fields and timelines share one set of ids, and timelines name their children by
    // them, so a new part needs a number not used below.
    ClipFileWriter w;
    w.addShape(1, {{-60, -80, 60, 80, 214, 232, 250, 255}});
    w.addShape(2, {{-40, -40, 40, 40, 200, 200, 200, 255}}); // placeholder
    w.addTextField(3, String(), {-50, 6, 30, 26});
    w.addShape(4, {{-8, -8, 8, 8, 230, 190, 60, 255}});
    w.addShape(5, {{-8, -8, 8, 8, 120, 200, 240, 255}});
    {
        // The frame order is what OfferEntry::iconFrame selects by: 0 shows the coin, 1 the gem.
        std::vector<ClipFileFrame> frames(2);
        frames[0] = {{{0, 0xFFFF, 0xFFFF}}, "coin"};
        frames[1] = {{{1, 0xFFFF, 0xFFFF}}, "gem"};
        w.addTimelineFrames(10, {{4, "coin"}, {5, "gem"}}, frames);
    }
    w.addShape(6, {{-14, -10, 14, 10, 200, 70, 60, 255}});
    w.addTextField(7, String(), {-14, -10, 14, 10});
    w.addTimeline(11, {{6, "back"}, {7, OfferCard::kAmountText}});
    w.addTextField(8, String(), {-14, -10, 14, 10});
    w.addTimeline(12, {{6, "back"}, {8, OfferCard::kBonusText}});
    w.addShape(9, {{-60, 50, 60, 80, 70, 170, 90, 255}});
    w.addTextField(13, String(), {-50, 54, 50, 76});
    w.addTimeline(14, {{9, "back"}, {13, OfferCard::kPriceStripText}});
    w.addShape(15, {{-56, 30, 56, 48, 40, 40, 60, 255}});
    w.addTextField(16, String(), {-54, 30, 54, 48});
    w.addShape(17, {{-60, -80, 60, -66, 240, 210, 90, 255}});
    w.addTextField(18, String(), {-58, -80, 58, -66});
    w.addTimeline(19, {{17, "band"}, {18, OfferCard::kHighlightText}});
    // One matrix is reused for the placements, so a value stays until it is overwritten: the right
    // badge changes only tx and keeps ty = -62 from the left one.
    Matrix2x3 at;
    const uint16_t identity = w.addMatrix(at);
    at.ty = -30;
    const uint16_t picture = w.addMatrix(at);
    at.tx = 40;
    at.ty = 14;
    const uint16_t icon = w.addMatrix(at);
    at.tx = -44;
    at.ty = -62;
    const uint16_t left = w.addMatrix(at);
    at.tx = 44;
    const uint16_t right = w.addMatrix(at);
    std::vector<ClipFileFrame> frames(1);
    // The first number of a placement is a position in the child list below, not an id: {4, left}
    // places the fifth child, the amount badge. A child inserted in the middle shifts the numbers
    // after it.
    frames[0].placements = {{0, identity, 0xFFFF},  {1, picture, 0xFFFF}, {2, identity, 0xFFFF},
                            {3, icon, 0xFFFF},      {4, left, 0xFFFF},    {5, right, 0xFFFF},
                            {6, identity, 0xFFFF},  {7, identity, 0xFFFF}, {8, identity, 0xFFFF},
                            {9, identity, 0xFFFF}};
    w.addTimelineFrames(20,
                        {{1, "card"},
                         {2, OfferCard::kPicture},
                         {3, OfferCard::kPriceText},
                         {10, OfferCard::kIcon},
                         {11, OfferCard::kAmountBadge},
                         {12, OfferCard::kBonusBadge},
                         {14, OfferCard::kPriceStrip},
                         {15, OfferCard::kLimitBack},
                         {16, OfferCard::kLimitText},
                         {19, OfferCard::kHighlight}},
                        frames);
    w.addExport(OfferCard::kExport, 20);
    // A picture for the offers of the built-in screens: a square at levels 1 and 2.
    w.addShape(21, {{-30, -30, 30, 30, 90, 110, 200, 255}});
    w.addTimeline(22, {{21, "face"}});
    // The constructor appends the level to the entry's export name, so "offer_picture" at level 2
    // finds "offer_picture2".
    w.addExport("offer_picture1", 22);
    w.addShape(23, {{-30, -30, 30, 30, 200, 90, 160, 255}});
    w.addTimeline(24, {{23, "face"}});
    w.addExport("offer_picture2", 24);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(OfferCard::kClipFile)));
}

// With prices {100, 250}, index 1 gives 250, while 2 or -1 gives 0, so a short list shows a zero
// on the card instead of reading past its end.
int offerValueAt(const std::vector<int>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : 0;
}

void offerFieldText(MovieClip* clip, const char* name, const String& text) {
    setClipFieldText(clip, name, text);
}

// The named child's text field of the named part.
void offerPartText(MovieClip* clip, const char* part, const char* name, const String& text) {
    // A null clip and a part that is not found both end as a null holder, which is passed on as it
    // is.
    MovieClip* holder = clip != nullptr ? clip->findMovieClip(part) : nullptr;
    offerFieldText(holder, name, text);
}

} // namespace

// A row takes precedence even when its value is 0. The card compares the result with 1 to decide
// whether it shows a purchase limit.
int getItemQuantity(const OfferItem& item) {
    return item.row != nullptr ? item.row->getInt1() : item.quantity;
}

void registerOfferCardParts() {
    // The static is built at the first call and kept until the process ends, so repeated calls
    // from card constructors don't write and parse the clip again.
    static const std::shared_ptr<ClipFile> file = makeCardFile();
    registerBuiltInClipFile(String(OfferCard::kClipFile), file);
}

std::unique_ptr<OfferCard> OfferCard::create(const void* owner, std::unique_ptr<MovieClip> clip, const OfferItem& item,
                                             const OfferRecord& offer, int index, int playerId) {
    return std::make_unique<OfferCard>(owner, std::move(clip), item, offer, index, playerId);
}

// The offer is copied, so the caller's record may go away after this call; `item` is only read
// here and not kept.
OfferCard::OfferCard(const void* owner, std::unique_ptr<MovieClip> clip, const OfferItem& item,
                     const OfferRecord& offer, int index, int playerId)
    : owner_(owner), offer_(offer), index_(index) {
    if (clip == nullptr) {
        // Registration comes first because the next call looks the built-in clip up by its file
        // name.
        registerOfferCardParts();
        clip = instantiatePanelPart(String(kClipFile), String(kExport));
    }
    setup(std::move(clip), true);
    MovieClip* face = getOwnerClip();
    if (face == nullptr) {
        return;
    }
    // The entry points into the card's own copy of the offer. An index outside the entries leaves
    // it null, and the card is then built without a picture.
    const bool validIndex = index >= 0 && static_cast<size_t>(index) < offer_.entries.size();
    const OfferEntry* entry = validIndex ? &offer_.entries[static_cast<size_t>(index)] : nullptr;
    // The price caption.
    if (offer_.count <= 1) {
        // Only an offer shown on a single card gets its caption here; with a count of 2 or more
        // the price text and the icon stay as the clip has them. A kind 3 offer whose index has no
        // entry falls to the other branch, where `own` is false, and gets the plain price caption.
        if (offer_.kind == 3 && entry != nullptr) {
            offerFieldText(face, kPriceText, formatNumber(entry->itemCount, languageGroupsDigits()));
            if (MovieClip* icon = face->findMovieClip(kIcon)) {
                icon->setVisible(true);
                icon->gotoAndStop(entry->iconFrame);
            }
        } else {
            const bool own = offer_.ownerId == playerId && offer_.kind == 1;
            offerFieldText(face, kPriceText, localized(String(own ? kOwnPriceKey : kPriceKey)));
            face->setChildVisible(kIcon, false);
        }
    }
    // The amount badge and the bonus badge.
    const bool amountShown = !item.soldOut && offer_.kind != 3 && !item.discount && !isDoubleKind(item.kind) &&
                             item.purchasable;
    // The badge is set both ways because the clip may come from the caller with the part already
    // shown or hidden.
    face->setChildVisible(kAmountBadge, amountShown);
    if (amountShown) {
        offerPartText(face, kAmountBadge, kAmountText, String::format("x%d", offerValueAt(offer_.amounts, index)));
    }
    face->setChildVisible(kBonusBadge, item.bonus);
    if (item.bonus) {
        // The bonus reads the first amount whatever the card's index is. With amounts {5, 20} and
        // index 1, the amount badge says "x20" and the bonus badge "+5".
        offerPartText(face, kBonusBadge, kBonusText, String::format("+%d", offerValueAt(offer_.amounts, 0)));
    }
    // The price strip.
    face->setChildVisible(kPriceStrip, !item.soldOut);
    if (!item.soldOut) {
        offerPartText(face, kPriceStrip, kPriceStripText, formatNumber(offerValueAt(offer_.prices, index), languageGroupsDigits()));
    }
    // The picture, in place of its placeholder.
    if (entry != nullptr && !entry->clipExport.isEmpty()) {
        // An export that can't be made leaves picture_ null, which the destructor allows for.
        std::unique_ptr<MovieClip> picture =
            instantiatePanelPart(entry->clipFile, entry->clipExport + String::format("%d", entry->level));
        if (picture != nullptr) {
            picture_ = std::make_unique<ClipSlot>();
            picture_->setClip(std::move(picture));
            picture_->placeAtPlaceholder(face, String(kPicture), 4, 1);
        }
    }
    // The placeholder is hidden even when no picture took its place, so that spot stays empty
    // instead of showing the grey square.
    face->setChildVisible(kPicture, false);
    // The purchase limit.
    TextField* limit = face->findTextField(kLimitText);
    // With a quantity of 3 and a limit of 2 the text is "2 left"; a limit of 0, or an index
    // outside the limits, gives "none left". For a quantity of 1 or less, or a clip without the
    // field, text and backing are hidden together so that no bare bar remains.
    if (getItemQuantity(item) > 1 && limit != nullptr) {
        const int left = offerValueAt(offer_.limits, index);
        offerFieldText(face, kLimitText, left > 0 ? String::format(kLimitPattern, left) : String(kNoLimitLeft));
    } else {
        face->setChildVisible(kLimitText, false);
        face->setChildVisible(kLimitBack, false);
    }
    // The highlight.
    face->setChildVisible(kHighlight, offer_.highlight);
    offerPartText(face, kHighlight, kHighlightText, localized(String(kHighlightKey)));
}

OfferCard::~OfferCard() {
    // The slot was placed into the face, which was handed to the base class. Members are destroyed
    // before the base, so the slot is taken out of its parent while both still exist.
    if (picture_ != nullptr) {
        picture_->removeFromParent();
    }
}

} // namespace ql
