#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/String.h"
#include "ui/ClipWidget.h"

// A row of a record list and a block of stats. The row shows one RowRecord (a name, the data row it is
// about, two counts and a value) in one of two display modes; the selection source tells whether the
// record is the current one. The stat block writes five labelled values, read from a stat source, into
// one text field, the values coloured kStatValueColour.
//
// Main thread only, like the display tree.

namespace ql {

class DataClipSlot;
class GameData;
class MovieClip;

struct RowRecord {
    int32_t key = 0;
    String name;
    const GameData* row = nullptr;
    int32_t firstCount = 0;
    int32_t secondCount = 0;
    int32_t value = 0;

    // A record about no data row shows nothing in display mode 2.
    bool valid() const { return row != nullptr; }
};

// Tells the row whether the record of this key is the current one.
class RecordSelectionSource {
public:
    virtual ~RecordSelectionSource() = default;
    virtual bool isCurrentRecord(int32_t key) const = 0;
};

// Gives a stat's value text for the block's key (whose stats) and the stat's key.
class StatDataSource {
public:
    virtual ~StatDataSource() = default;
    virtual String statValue(const String& blockKey, const char* statKey) const = 0;
};

// A stat source over a fixed map of stat key -> value text, whatever the block key.
class StatValueTable : public StatDataSource {
public:
    void set(const char* statKey, const String& value) { values_[statKey] = value; }
    String statValue(const String& blockKey, const char* statKey) const override;

private:
    std::map<std::string, String> values_;
};

class RecordRowPart {
public:
    // The names of the row clip's parts and labels.
    static constexpr const char kClipFile[] = "record_row";
    static constexpr const char kExport[] = "record_row";
    static constexpr const char kStatusField[] = "status_text";
    static constexpr const char kCaptionField[] = "caption_text";
    static constexpr const char kNameField[] = "name_text";
    static constexpr const char kValueField[] = "value_text";
    static constexpr const char kCountField[] = "count_text";
    static constexpr const char kStatField[] = "stat_text";
    static constexpr const char kPlaceholder[] = "row_clip";
    static constexpr const char kFrameClip[] = "frame";
    static constexpr const char kNumberClip[] = "number_clip";
    static constexpr const char kValueClip[] = "value_clip";
    static constexpr const char kCountClip[] = "count_clip";
    static constexpr const char kInnerField[] = "text"; // the text field of each sub-clip
    // Display mode 2: no first count; second count 0; second count negative; both counts.
    static constexpr const char kLabelEmpty[] = "empty";
    static constexpr const char kLabelZero[] = "zero";
    static constexpr const char kLabelMinus[] = "minus";
    static constexpr const char kLabelFull[] = "full";
    // The frame sub-clip's labels, and display mode 1's (the row clip and its value sub-clip).
    static constexpr const char kLabelSelected[] = "selected";
    static constexpr const char kLabelAlternate[] = "alternate";
    static constexpr const char kLabelPlain[] = "plain";
    static constexpr const char kLabelNormal[] = "normal";
    // The localization keys: the status for a second count below 2, and the template with <COUNT>.
    static constexpr const char kStatusOneKey[] = "TID_RECORD_ROW_STATUS_ONE";
    static constexpr const char kStatusManyKey[] = "TID_RECORD_ROW_STATUS_MANY";
    static constexpr const char kCaptionKey[] = "TID_RECORD_ROW_CAPTION";
    // The pattern of a non-negative number in display mode 1 (a negative one shows as its decimal text).
    static constexpr const char kNumberPattern[] = "+%d";
    static constexpr const char kErrorText[] = "record row: no display mode shows this record";
    static constexpr uint32_t kStatValueColour = 0xFF78E3FF;

    // The row's clip (null: the built-in face, which holds every part and label).
    RecordRowPart(int mode, const RecordSelectionSource* selection, std::unique_ptr<MovieClip> clip = nullptr);
    ~RecordRowPart();
    RecordRowPart(const RecordRowPart&) = delete;
    RecordRowPart& operator=(const RecordRowPart&) = delete;

    MovieClip* getClip() const { return widget_.getClip(); }
    int getMode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    int32_t getRecordKey() const { return recordKey_; }
    bool isSelected() const { return selected_; }
    DataClipSlot* getRowSlot() const { return rowSlot_.get(); }
    void setStatSource(const StatDataSource* source) { stats_ = source; }

    // Fills the row from `record` in the part's display mode (2 or 1); false (and the error reported)
    // for any other mode, or an invalid record in mode 2.
    bool fillRecordRow(const RowRecord& record, bool alternate);
    // Writes the five stat lines of `blockKey` into the stat field (mode 3 shows the match stats, any
    // other mode the row stats); false without a field.
    bool fillStatBlock(const String& blockKey);

private:
    void placeRowSlot(const RowRecord& record);

    ClipWidget widget_;
    int mode_ = 2;
    const RecordSelectionSource* selection_ = nullptr;
    const StatDataSource* stats_ = nullptr;
    int32_t recordKey_ = 0;
    bool selected_ = false;
    std::unique_ptr<DataClipSlot> rowSlot_;
};

// The stat keys and label keys of the block, five each: those of mode 3 and those of the other modes.
const char* const* recordStatKeys(bool modeThree);
const char* const* recordStatLabelKeys(bool modeThree);

} // namespace ql
