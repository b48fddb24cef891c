#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/Button.h"

// The card that previews a tier of a tier list: a button over an export of the card clip file, showing
// the tier's label frame, a count badge, the preview clip of the tier's content row and a price box. The
// creator gives the export, the tier index, the price flag and how the tier's content row is found.
// Main thread only.

namespace ql {

class GameData;
class MovieClip;

namespace tier_card {
inline constexpr char kClipFile[] = "ui/main.qc";
// Hidden by the fill.
inline constexpr const char* kHiddenChildren[] = {"lock", "selected", "badge"};
// The count child and its field: the localised template with {count} replaced by the count ({extra}
// removed); the count is home model value 76 (13 without one).
inline constexpr char kCountChild[] = "count";
inline constexpr char kCountField[] = "count_text";
inline constexpr char kCountKey[] = "tier_card.count";
inline constexpr char kCountMark[] = "{count}";
inline constexpr char kExtraMark[] = "{extra}";
inline constexpr int32_t kCountValue = 76;
inline constexpr int32_t kCountDefault = 13;
// The label child stops at the frame labelled with the row's name, else "tier_<index + 1>".
inline constexpr char kLabelChild[] = "tier_label";
inline constexpr char kTierLabelFormat[] = "tier_%d";
// The preview child "preview_<row name>" and the clip inside it.
inline constexpr char kPreviewFormat[] = "preview_%s";
inline constexpr char kPreviewInner[] = "inner";
// The price box inside its holder: its title field, then the amount of home model value 40 (flag set)
// or 38.
inline constexpr char kPriceHolder[] = "price_holder";
inline constexpr char kPriceBox[] = "price";
inline constexpr char kPriceTitleField[] = "price_title";
inline constexpr char kPriceTitleKey[] = "tier_card.price";
inline constexpr int32_t kFlaggedPriceValue = 40;
inline constexpr int32_t kPriceValue = 38;
// The footer field and its text.
inline constexpr char kFooterField[] = "footer_text";
inline constexpr char kFooterKey[] = "tier_card.footer";
} // namespace tier_card

class TierPreviewCard : public Button {
public:
    // The tier's content row (null: none).
    using ContentLookup = std::function<const GameData*(int tier)>;

    TierPreviewCard(int tier, bool flag, const String& exportName, ContentLookup lookup,
                    const String& clipFile = String(tier_card::kClipFile));
    ~TierPreviewCard() override;
    // The card made and filled (null when the clip file gives no clip).
    static std::unique_ptr<TierPreviewCard> create(int tier, bool flag, const String& exportName, ContentLookup lookup,
                                                   const String& clipFile = String(tier_card::kClipFile));

    // The button set up on the export, then its parts filled as the class comment says. False when the
    // clip file gives no clip (a missing export shows the file's placeholder, with nothing to fill).
    bool fill();

    int tier() const { return tier_; }
    bool flag() const { return flag_; }
    const GameData* contentRow() const { return row_; }
    MovieClip* cardClip() const;
    MovieClip* previewClip() const { return preview_; }

private:
    void fillCount(MovieClip& clip);
    void fillLabel(MovieClip& clip);
    void fillPreview(MovieClip& clip);
    void fillPrice(MovieClip& clip);

    int tier_ = 0;
    bool flag_ = false;
    String exportName_;
    String clipFile_;
    ContentLookup lookup_;
    const GameData* row_ = nullptr;
    MovieClip* preview_ = nullptr; // inside the card's clip
};

} // namespace ql
