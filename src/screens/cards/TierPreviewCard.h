#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"

// The card that previews a tier of a tier list: a button over an export of the card clip file, showing
// the tier's label frame, a count badge, the preview clip of the tier's content row and a price box. The
// creator gives the export, the tier index, the price flag and how the tier's content row is found.
// Main thread only.

namespace ql {

class GameData;
class ModelViewportDisplay;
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
// The preview child "preview_<row name>", the clip inside it, and its model area (the reward views'
// model area: a clip with the placeholder the model stands in), which shows the shown preview value's
// model as a kind-9 view, unlit, at the kind's own scale.
inline constexpr char kPreviewFormat[] = "preview_%s";
inline constexpr char kPreviewInner[] = "inner";
inline constexpr char kPreviewModelArea[] = "model_area";
inline constexpr int kPreviewModelKind = 9;
inline constexpr int kPreviewValueCount = 3;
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

// Where a card's preview values come from; the creator hands it in and any part may be empty. `values`:
// the content row's three preview values (rows whose model the preview shows; null where the row has
// none). `watch`: registers for a value's change notifications, calling `changed` on each until the
// returned handle is handed to `unwatch`.
struct TierPreviewSource {
    using Values = std::array<const GameData*, tier_card::kPreviewValueCount>;
    std::function<Values(const GameData& row)> values;
    std::function<int(const GameData* value, std::function<void()> changed)> watch;
    std::function<void(int handle)> unwatch;
};

class TierPreviewCard : public Button {
public:
    // The tier's content row (null: none).
    using ContentLookup = std::function<const GameData*(int tier)>;

    TierPreviewCard(int tier, bool flag, const String& exportName, ContentLookup lookup,
                    const String& clipFile = String(tier_card::kClipFile), TierPreviewSource source = {});
    ~TierPreviewCard() override;
    // The card made and filled (null when the clip file gives no clip).
    static std::unique_ptr<TierPreviewCard> create(int tier, bool flag, const String& exportName, ContentLookup lookup,
                                                   const String& clipFile = String(tier_card::kClipFile),
                                                   TierPreviewSource source = {});

    // The button set up on the export, then its parts filled as the class comment says. False when the
    // clip file gives no clip (a missing export shows the file's placeholder, with nothing to fill).
    bool fill();

    int tier() const { return tier_; }
    bool flag() const { return flag_; }
    const GameData* contentRow() const { return row_; }
    MovieClip* cardClip() const;
    // The preview child's inner clip (null without a content row, the preview child or its inner clip).
    MovieClip* previewClip() const { return preview_; }
    // The content row's three preview values and the one shown (the first).
    const TierPreviewSource::Values& previewValues() const { return values_; }
    const GameData* shownPreviewValue() const { return values_[0]; }
    // The model area's view of the shown value (null without the area or a value).
    ModelViewportDisplay* previewModel() const { return model_.get(); }

private:
    // A watched value changed: the shown value's model is shown again.
    void onPreviewValueChanged(const GameData* value);
    void showPreviewModel();
    void unwatchAll();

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
    TierPreviewSource source_;
    MovieClip* preview_ = nullptr;        // inside the card's clip
    MovieClip* previewHolder_ = nullptr;  // the preview child, inside the card's clip
    TierPreviewSource::Values values_{};
    std::vector<int> watches_;
    std::unique_ptr<ModelViewportDisplay> model_;
};

} // namespace ql
