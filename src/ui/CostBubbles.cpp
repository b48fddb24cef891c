/*
 * Builds tooltip bubbles that stand above a target: one around a given display object, the others
 * stacked from text rows that state a cost or lead to a button. Row bubbles grow downwards: each
 * addition is placed at the current height, then the height and greatest width are updated and the
 * content is laid out again. The cost bubble compares the needed amounts with the player's wallet
 * before it adds its rows. The row fields and the button belong to the bubble while the content
 * sprite holds plain pointers to them, so the destructors detach before anything is freed.
 */
#include "ui/CostBubbles.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/rows/Table01Data.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace cb = cost_bubble;

// The anchor: the top centre of the target's stage box.
void anchorAbove(TooltipBubble& bubble, DisplayObject* target) {
    // Without a target the bubble keeps the anchor its constructor gave it.
    if (target == nullptr) {
        return;
    }
    const QuadRect box = target->getStageBounds();
    bubble.setAnchor((box.left + box.right) / 2.0f, box.top);
}

Font* rowFont() {
    return FontManager::firstFont();
}

String keyText(const char* key) {
    const String name(key);
    const String* text = localize(name); // may point at `name` itself
    // Returns a copy, because the pointer may lead to the local name, which is gone after the
    // return. A key without a text is shown as itself.
    return text != nullptr ? String(*text) : name;
}

String keyWithValue(const char* key, int value) {
    return keyText(key) + String(" ") + formatNumber(value, languageGroupsDigits());
}

} // namespace

PlainBubble::PlainBubble(DisplayObject* target, DisplayObject* shown)
    : TooltipBubble(0, true, -1, 0.0f, 0.0f), shown_(shown) {
    anchorAbove(*this, target);
    if (shown_ != nullptr) {
        content().addChild(shown_);
        const QuadRect box = shown_->getBounds();
        // The right and bottom edges serve as width and height, so the shown object is expected to
        // start at 0, 0: a box of 10..60 gives a width of 60, not 50.
        resizeBackground(box.right, box.bottom);
    }
    setActive(true);
}

RowBubble::RowBubble(DisplayObject* target) : TooltipBubble(0, true, -1, 0.0f, 0.0f) {
    anchorAbove(*this, target);
    content().setInteractive(true); // buttons in the rows take touches
    setActive(true);
}

RowBubble::~RowBubble() {
    content().removeAllChildren();
}

TextField* RowBubble::addRow(const String& text) {
    auto row = std::make_unique<TextField>();
    row->setFont(rowFont());
    row->setMarkup(true);
    row->setText(text);
    row->setAlignFlags(0x12); // centred both ways
    // Measured once, after the font, markup and text are set. Text put into the returned field
    // later does not change the row's width.
    const float textWidth = measuredTextWidth(*row);
    const float width = std::max(textWidth + 2.0f * cb::kPadding, cb::kMinRowWidth);
    row->setBox({0, 0, width, cb::kRowHeight});
    row->setPosition(0.0f, height_);
    height_ += cb::kRowHeight;
    width_ = std::max(width_, width);
    content().addChild(row.get());
    rows_.push_back(std::move(row));
    fitContent();
    // The pointer stays valid when more rows are added, since the vector moves the owning pointers
    // and not the fields.
    return rows_.back().get();
}

// The caller keeps ownership of the object and states its size; the given height, not a measured
// one, decides where the next addition goes.
void RowBubble::addBelowRows(DisplayObject* object, float width, float height) {
    object->setPosition(0.0f, height_);
    height_ += height;
    width_ = std::max(width_, width);
    content().addChild(object);
    fitContent();
}

void RowBubble::fitContent() {
    // Every row as wide as the widest, so centred texts line up.
    for (std::unique_ptr<TextField>& row : rows_) {
        const QuadRect box = row->getBox();
        if (box.right != width_) {
            row->setBox({0, 0, width_, box.bottom});
        }
    }
    for (int i = 0; i < content().getNumChildren(); ++i) {
        DisplayObject* child = content().getChildAt(i);
        if (!child->isTextField()) {
            const QuadRect box = child->getBounds();
            // Centres the object's box and takes out its own left offset: a box of 10..50 in a
            // width of 100 shifts by (100 - 40) / 2 - 10 = 20.
            child->setX(child->getX() + (width_ - (box.right - box.left)) / 2.0f - box.left);
        }
    }
    resizeBackground(width_, height_);
}

ResourceCostBubble::ResourceCostBubble(DisplayObject* target, int kind, int amount, int secondAmount)
    : RowBubble(target), kind_(kind) {
    const IPlayerWallet* wallet = playerWallet();
    // Capped at the needed amount before the narrowing to int, so a balance of 5,000,000,000
    // against a need of 300 counts as 300. With a need of 500 and 320 held, 180 are missing.
    // Without a wallet nothing counts as held, yet the price is 0.
    auto held = [&](int resource) { return wallet != nullptr ? static_cast<int>(std::min<int64_t>(wallet->resourceAmount(resource), amount)) : 0; };
    auto price = [&](int resource, int missing) {
        return wallet != nullptr && missing > 0 ? wallet->priceOfMissing(resource, missing) : 0;
    };
    const int level = wallet != nullptr ? wallet->playerLevel() : 0;
    switch (kind) {
    case 0:
    case 2: {
        const int resource = kind == 0 ? cb::kFirstResource : cb::kSecondResource;
        const int owned = held(resource);
        const int missing = std::max(amount - owned, 0);
        if (kind == 0) {
            buildRows(amount, owned, 0, 0, price(resource, missing), level);
        } else {
            buildRows(0, 0, amount, owned, price(resource, missing), level);
        }
        break;
    }
    case 1:
        addRow(keyWithValue(cb::kAmountKey, amount));
        break;
    case 3: {
        if (secondAmount <= 0) {
            reportError(String::format("a resource cost bubble of both resources without a second amount (%d)",
                                       secondAmount));
        }
        const int firstOwned = held(cb::kFirstResource);
        // Not taken from held(), which caps at the first amount; this balance has to be capped at
        // the second one.
        const int secondOwned = wallet != nullptr
                                    ? static_cast<int>(std::min<int64_t>(wallet->resourceAmount(cb::kSecondResource),
                                                                         std::max(secondAmount, 0)))
                                    : 0;
        const int total = price(cb::kFirstResource, std::max(amount - firstOwned, 0)) +
                          price(cb::kSecondResource, std::max(secondAmount - secondOwned, 0));
        buildRows(amount, firstOwned, secondAmount, secondOwned, total, level);
        break;
    }
    default:
        reportError(String::format("unknown resource cost bubble kind %d", kind));
        break;
    }
}

void ResourceCostBubble::buildRows(int firstNeeded, int firstOwned, int secondNeeded, int secondOwned, int total,
                                   int /*level*/) {
    // A need of 0 leaves the row out, which is how the single-resource kinds drop the other
    // resource. A need that is fully covered still gets its row, showing 0.
    if (firstNeeded > 0) {
        addRow(keyWithValue(cb::kMissingFirstKey, std::max(firstNeeded - firstOwned, 0)));
    }
    if (secondNeeded > 0) {
        addRow(keyWithValue(cb::kMissingSecondKey, std::max(secondNeeded - secondOwned, 0)));
    }
    total_ = total;
    TextField* price = addRow(String());
    setPrice(*price, total, 0xFFFFFFFFu);
    price->setText(keyWithValue(cb::kPriceKey, total));
}

TextButtonBubble::TextButtonBubble(DisplayObject* target, const String& buttonLabel, std::function<void()> onPress,
                                   int mode, int value)
    : RowBubble(target) {
    addRow(keyText(cb::kTextButtonKey));
    if (mode == 1) {
        TextField* row = addRow(String());
        setNumber(*row, value, true);
    } else {
        // An unknown mode is reported and then treated as mode 0: an empty row takes the place of
        // the number, so the button sits at the same height.
        if (mode != 0) {
            reportError(String::format("unknown text button bubble mode %d", mode));
        }
        addRow(String());
    }
    // The button: a face with its label.
    auto background = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0, 0, cb::kMinRowWidth + 2.0f * cb::kPadding, cb::kRowHeight + cb::kPadding};
    item.rgba = {0.88f, 0.69f, 0.25f, 1.0f};
    background->setItems({item});
    label_ = std::make_unique<TextField>();
    label_->setFont(rowFont());
    label_->setText(buttonLabel.isEmpty() ? keyText(cb::kButtonKey) : buttonLabel);
    label_->setAlignFlags(0x12);
    label_->setBox(item.rect);
    button_ = std::make_unique<GameButton>();
    // The button owns what it shows: the face holds the background, the label stays the bubble's.
    struct Face : Sprite {
        std::unique_ptr<Shape> background;
        // Runs before the background member is freed, so the base sprite is not left with a
        // pointer to it.
        ~Face() override { removeAllChildren(); }
    };
    auto owned = std::make_unique<Face>();
    owned->background = std::move(background);
    owned->addChild(owned->background.get());
    // The face shows the label without owning it, which is why the bubble's destructor has to
    // detach it.
    owned->addChild(label_.get());
    button_->setup(std::move(owned));
    if (onPress) {
        button_->setOnClick(std::move(onPress));
    }
    addBelowRows(button_.get(), item.rect.right, item.rect.bottom);
}

// Has to detach here and not leave it to the base destructor: the button and label are members of
// this class and are already freed when that one runs.
TextButtonBubble::~TextButtonBubble() {
    content().removeAllChildren();
    if (button_ != nullptr) {
        button_->removeFromParent();
    }
    if (label_ != nullptr) {
        label_->removeFromParent();
    }
}

} // namespace ql
