#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/ScrollView.h"

// Two small screen parts over data rows.
//
// RowInfoSection: the section that shows a data row on its parent: a title, a line naming the row (its
// text key's localized text in place of the line's token) and a footer, over a vertical scroll view of
// the row's entries.
//
// CentredMarkerRow: a list row of two texts with its marker centred under the first text, hidden until the
// row is marked; it keeps the marker's scale and its two places (under the first text, and where it was
// made).

namespace ql {

class MovieClip;
class Sprite;
class TextField;

namespace row_info_section {
inline constexpr const char kExport[] = "row_info_section";
inline constexpr const char kTitleField[] = "info_title";
inline constexpr const char kLineField[] = "info_line";
inline constexpr const char kFooterField[] = "info_footer";
inline constexpr const char kPlaceholder[] = "info_area";
inline constexpr const char kEntryExport[] = "section_part";
inline constexpr const char kToken[] = "%1";
inline constexpr int kScrollOption = 12;
} // namespace row_info_section

namespace centred_marker_row {
inline constexpr const char kExport[] = "marker_row";
inline constexpr const char kFirstField[] = "row_name";
inline constexpr const char kSecondField[] = "row_value";
inline constexpr const char kMarker[] = "row_marker";
inline constexpr const char kPlaceholderText[] = "-";
} // namespace centred_marker_row

class RowInfoSection {
public:
    // The row's text key and its entries (one scrolled line each); the clip is shown on `parent`.
    RowInfoSection(const String& rowTextKey, const std::vector<String>& entries, Sprite& parent);
    ~RowInfoSection();
    RowInfoSection(const RowInfoSection&) = delete;
    RowInfoSection& operator=(const RowInfoSection&) = delete;

    MovieClip* clip() const { return clip_.get(); }
    ScrollView* scrollView() const { return view_.get(); }
    String lineText() const;
    int entryCount() const { return static_cast<int>(entries_.size()); }

private:
    Sprite* parent_ = nullptr;
    std::unique_ptr<MovieClip> clip_;
    std::unique_ptr<ScrollView> view_;
    std::vector<std::unique_ptr<MovieClip>> entries_;
};

class CentredMarkerRow : public ClipWidget {
public:
    CentredMarkerRow(const String& first, const String& second);
    ~CentredMarkerRow() override;

    DisplayObject* marker() const { return marker_; }
    float markerScale() const { return markerScale_; }
    float centredX() const { return centredX_; }
    float madeX() const { return madeX_; }

private:
    DisplayObject* marker_ = nullptr;
    float markerScale_ = 1.0f;
    float centredX_ = 0.0f;
    float madeX_ = 0.0f;
};

} // namespace ql
