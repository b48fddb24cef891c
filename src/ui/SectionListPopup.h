#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/Popup.h"
#include "ui/ScrollView.h"

// The section list popup (kind 99): a title, a confirm button and a vertical list of sections in a
// scroll view. Outside the map-edit mode the home's header sections come first (and the list starts 10
// points lower); then one section of each of the kinds 1, 2, 3, 4, 13 and 14, centred across the view,
// 10 points apart. The confirm button applies the selection and marks the home for a refresh (not in
// the map-edit mode); every press closes the popup. It neither bounces open nor animates its close, and
// the screen below is not shaded.

namespace ql {

class Button;

namespace section_list_popup {
inline constexpr int kKind = 99;
inline constexpr const char kExport[] = "section_list_popup";
inline constexpr const char kSectionExport[] = "section_part";
inline constexpr const char kConfirmButton[] = "ok_btn";
inline constexpr const char kPlaceholder[] = "sections_area";
inline constexpr const char kSectionTitle[] = "section_title";
inline constexpr float kFirstY = 5.0f;
inline constexpr float kGap = 10.0f;
inline constexpr int kDefaultHeaderValue = 30;
inline constexpr int kScrollOption = 4;
inline constexpr int kSectionKinds[] = {1, 2, 3, 4, 13, 14};
} // namespace section_list_popup

// One section of the list: a clip with the kind's title.
class SectionWidget : public ClipWidget {
public:
    SectionWidget(int kind, const String& title);
    ~SectionWidget() override;
    int kind() const { return kind_; }
    float sectionWidth() const { return width_; }
    float sectionHeight() const { return height_; }

private:
    int kind_ = 0;
    float width_ = 0.0f;
    float height_ = 0.0f;
};

// What the popup asks the home.
struct SectionListSource {
    std::function<bool()> mapEditCurrent;
    // The home model's value (a value of 30 to 32 becomes the header value).
    std::function<int()> homeValue;
    // The home screen's header sections (each a widget with its height), in order.
    std::function<std::vector<std::unique_ptr<SectionWidget>>()> headerSections;
    // The title of a section kind (empty: "Section <kind>").
    std::function<String(int kind)> sectionTitle;
    std::function<void()> applySelection;
    std::function<void()> markHomeForRefresh;
};

class SectionListPopup : public Popup {
public:
    explicit SectionListPopup(SectionListSource source);
    ~SectionListPopup() override;

    // A section of the kind below the ones before it; its widget.
    SectionWidget* addSection(int kind);

    void onButtonPressed(Button& button) override;
    bool animatesOpen() const override { return false; }
    bool animatesClose() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    bool keepsHomeBarInPlace() const override { return false; }

    Button* confirmButton() const { return confirm_; }
    ScrollView* scrollView() const { return view_.get(); }
    const std::vector<std::unique_ptr<SectionWidget>>& sections() const { return sections_; }
    float nextSectionY() const { return nextY_; }
    int headerValue() const { return headerValue_; }

private:
    SectionListSource source_;
    Button* confirm_ = nullptr;
    std::unique_ptr<ScrollView> view_;
    std::vector<std::unique_ptr<SectionWidget>> headers_;
    std::vector<std::unique_ptr<SectionWidget>> sections_;
    float nextY_ = section_list_popup::kFirstY;
    int headerValue_ = section_list_popup::kDefaultHeaderValue;
};

} // namespace ql
