#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The side banner (kind 2, on the popup manager's top layer): a strip at the side of the screen naming a
// record. It opens without the bounce. When the record's second int is set, its clip and an extra clip (from
// the banner file, added to the clip's "extra_slot") stop at the "hold" label and then play from "enter" to
// it. The record's name is fitted into the "name" field (markup on), centred 40 points from the field's
// place; mirrored, the clip is flipped horizontally with the text flipped back and moved by half its width.
// Its hit rectangle spans the usable screen (to the left when mirrored); it is interactive, and modal, only
// when the record's first int is set.

namespace ql {

class MovieClip;

struct SideBannerRecord {
    String name;
    std::vector<int32_t> ids;
    std::array<int32_t, 3> ints{};
    String clipFile; // empty: the banner file
    String exportName;
    bool mirrored = false;
};

class SideBanner final : public Popup {
public:
    static constexpr int kKind = 2;
    static constexpr const char kBannerFile[] = "builtin/side_banner.qc";
    static constexpr const char kBannerExport[] = "side_banner";
    static constexpr const char kExtraExport[] = "banner_extra";
    static constexpr const char kHoldLabel[] = "hold";
    static constexpr const char kEnterLabel[] = "enter";
    static constexpr float kNameOffset = 40.0f;

    explicit SideBanner(const SideBannerRecord& record);
    ~SideBanner() override;

    bool animatesOpen() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    bool isModal() const override { return interactive_; }

    const std::vector<int32_t>& ids() const { return ids_; }
    bool isMirrored() const { return mirrored_; }
    bool isBannerInteractive() const { return interactive_; }
    const QuadRect& hitRectangle() const { return hit_; }
    MovieClip* extraClip() const { return extra_; }

private:
    std::vector<int32_t> ids_;
    bool interactive_ = false;
    bool mirrored_ = false;
    QuadRect hit_{};
    MovieClip* extra_ = nullptr;
    std::unique_ptr<MovieClip> extraOwned_; // shown in the clip's slot, owned here
};

// The banner file (registered once per process).
void registerSideBannerFile();

} // namespace ql
