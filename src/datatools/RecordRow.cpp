/*
 * Turns a RowRecord into the texts, frame labels and data clip of one list row, and writes five
 * labelled stats into one text field. fillRecordRow stores the key and selection, picks the row
 * clip's frame for the display mode, fills the named fields and has placeRowSlot swap in the data
 * clip; fillStatBlock works independently, from whatever stat source was set. A row fill skips
 * named parts that the clip lacks, so a supplied clip need not hold them all. The selection and
 * stat sources are held by plain pointer and must outlive their use here.
 */
#include "datatools/RecordRow.h"

#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/NamedLookups.h"
#include "data/GameData.h"
#include "datatools/EntryDetailsPanel.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/LinkTextField.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The row's data clip takes the placeholder's scale (fit mode 2), centred (any alignment but 2).
constexpr int kRecordRowFitMode = 2;
constexpr int kRecordRowAlign = 0;

// Paired by index with the labels below: fillStatBlock reads entry line - 1 of both arrays, so
// reordering one means reordering the other.
constexpr const char* kRecordRowMatchStats[5] = {"wins", "losses", "draws", "streak", "best"};
constexpr const char* kRecordRowMatchLabels[5] = {"TID_STAT_WINS", "TID_STAT_LOSSES", "TID_STAT_DRAWS",
                                                  "TID_STAT_STREAK", "TID_STAT_BEST"};
constexpr const char* kRecordRowRowStats[5] = {"level", "power", "health", "speed", "radius"};
constexpr const char* kRecordRowRowLabels[5] = {"TID_STAT_LEVEL", "TID_STAT_POWER", "TID_STAT_HEALTH",
                                                "TID_STAT_SPEED", "TID_STAT_RADIUS"};

// Frames that each show every one of `count` children, untransformed, with these labels.
std::vector<ClipFileFrame> recordRowFrames(std::initializer_list<const char*> labels, int count) {
    std::vector<ClipFileFrame> frames;
    for (const char* label : labels) {
        ClipFileFrame frame;
        frame.label = String(label);
        // The first value of a placement is the index of a child in its timeline, so count has to
        // equal the number of children passed beside these frames.
        for (int i = 0; i < count; ++i) {
            frame.placements.push_back({static_cast<int16_t>(i), 0xFFFF, 0xFFFF});
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::shared_ptr<ClipFile> makeRecordRowFace() {
    using P = RecordRowPart;
    ClipFileWriter w;
    w.addShape(1, {{-150, -24, 150, 24, 36, 40, 56, 255}});
    w.addShape(2, {{-20, -20, 20, 20, 200, 200, 200, 255}}); // the placeholder
    w.addTextField(3, String(), {-100, -22, 40, -4});
    w.addTextField(4, String(), {-100, 4, 40, 22});
    w.addTextField(5, String(), {-100, -22, 40, 0});
    w.addTextField(6, String(), {44, -22, 100, -4});
    w.addTextField(7, String(), {44, 4, 100, 22});
    w.addTextField(8, String(), {-150, 26, 150, 120});
    w.addTextField(9, String(), {0, 0, 50, 18});
    // Sub-clips 20 and 22 carry labels because fillRecordRow moves them to a frame; 21 and 23 only
    // have their text written, so a plain timeline is enough.
    w.addTimelineFrames(20, {{1, "back"}}, recordRowFrames({P::kLabelSelected, P::kLabelAlternate, P::kLabelPlain}, 1));
    w.addTimeline(21, {{9, P::kInnerField}});
    w.addTimelineFrames(22, {{9, P::kInnerField}}, recordRowFrames({P::kLabelSelected, P::kLabelNormal}, 1));
    w.addTimeline(23, {{9, P::kInnerField}});
    // The row clip holds the labels of both display modes, so one face serves either. The 11 given
    // with the frames is the number of children listed here and must change with the list.
    w.addTimelineFrames(30,
                        {{20, P::kFrameClip},
                         {2, P::kPlaceholder},
                         {3, P::kStatusField},
                         {4, P::kCaptionField},
                         {5, P::kNameField},
                         {6, P::kValueField},
                         {7, P::kCountField},
                         {8, P::kStatField},
                         {21, P::kNumberClip},
                         {22, P::kValueClip},
                         {23, P::kCountClip}},
                        recordRowFrames({P::kLabelEmpty, P::kLabelZero, P::kLabelMinus, P::kLabelFull,
                                         P::kLabelSelected, P::kLabelNormal},
                                        11));
    w.addExport(P::kExport, 30);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(P::kClipFile)));
}

// Does nothing for a null clip or an absent field, which lets callers pass the result of
// recordRowSubClip straight in.
void recordRowText(MovieClip* clip, const char* field, const String& text) {
    if (TextField* found = clip != nullptr ? clip->findTextField(field) : nullptr) {
        found->setText(text);
    }
}

MovieClip* recordRowSubClip(MovieClip* clip, const char* name) {
    DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr;
    // The kind is checked before the cast, because a child of this name may be some other display
    // object.
    return child != nullptr && child->isMovieClip() ? static_cast<MovieClip*>(child) : nullptr;
}

// Used for mode 2's first count, where 0 leaves the field blank; mode 1 formats the same count
// directly and shows 0.
String recordRowCount(int32_t count) { return count < 1 ? String() : String::format("%d", count); }

} // namespace

String StatValueTable::statValue(const String& /*blockKey*/, const char* statKey) const {
    // A std::string cannot be built from a null pointer, so a null key is looked up as an empty
    // one.
    return lookupOrDefault(values_, std::string(statKey != nullptr ? statKey : ""));
}

const char* const* recordStatKeys(bool modeThree) { return modeThree ? kRecordRowMatchStats : kRecordRowRowStats; }

const char* const* recordStatLabelKeys(bool modeThree) {
    return modeThree ? kRecordRowMatchLabels : kRecordRowRowLabels;
}

RecordRowPart::RecordRowPart(int mode, const RecordSelectionSource* selection, std::unique_ptr<MovieClip> clip)
    : mode_(mode), selection_(selection) {
    if (clip == nullptr) {
        // Built once, for the first part made without a clip, and shared by later ones.
        // Registration precedes instantiation, which asks for the file by name.
        static const std::shared_ptr<ClipFile> face = makeRecordRowFace();
        registerBuiltInClipFile(String(kClipFile), face);
        clip = instantiatePanelPart(String(kClipFile), String(kExport));
    }
    widget_.setClip(std::move(clip));
}

RecordRowPart::~RecordRowPart() {
    // The slot was placed into the clip but is owned here, so it is detached before it is
    // destroyed. rowSlot_ is declared after widget_ and therefore goes first, while the widget
    // still exists.
    if (rowSlot_ != nullptr) {
        rowSlot_->removeFromParent();
    }
}

void RecordRowPart::placeRowSlot(const RowRecord& record) {
    MovieClip* clip = getClip();
    if (clip == nullptr || clip->getChildByName(kPlaceholder) == nullptr) {
        return;
    }
    // The previous fill's slot leaves the display tree before the assignment below destroys it.
    if (rowSlot_ != nullptr) {
        rowSlot_->removeFromParent();
    }
    // Mode 1 accepts a record without a data row; its slot then gets empty file and export names.
    rowSlot_ = std::make_unique<DataClipSlot>(record.row != nullptr ? record.row->getClipFileName() : String(),
                                              record.row != nullptr ? record.row->getExportName() : String());
    rowSlot_->placeAtPlaceholder(clip, String(kPlaceholder), kRecordRowFitMode, kRecordRowAlign);
    clip->setChildVisible(kPlaceholder, false);
}

bool RecordRowPart::fillRecordRow(const RowRecord& record, bool alternate) {
    // Key and selection are stored before any check, so they describe this record even when the
    // fill fails.
    recordKey_ = record.key;
    selected_ = selection_ != nullptr && selection_->isCurrentRecord(record.key);
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        reportError(String(kErrorText));
        return false;
    }
    // An invalid record in mode 2 skips this branch and the mode 1 branch and ends at the error
    // below.
    if (mode_ == 2 && record.valid()) {
        const char* label = kLabelFull;
        // The first count decides before the second is looked at: counts 0 and 5 give "empty", 3
        // and 0 "zero", 3 and -1 "minus", 3 and 2 "full".
        if (record.firstCount < 1) {
            label = kLabelEmpty;
        } else if (record.secondCount < 1) {
            label = record.secondCount < 0 ? kLabelMinus : kLabelZero;
        }
        clip->gotoAndStopAtLabel(label);
        // The status depends on the second count alone, not on the label chosen above; 1, 0 and
        // negative counts share one text.
        if (record.secondCount < 2) {
            recordRowText(clip, kStatusField, localizedTextOr(kStatusOneKey, kStatusOneKey));
        } else {
            // The fallback template is the bare placeholder, so the number still shows when there
            // is no localized text: a count of 3 gives "3".
            const String status = localizedTextOr(kStatusManyKey, "<COUNT>");
            recordRowText(clip, kStatusField,
                          status.replace(String("<COUNT>"), String::format("%d", record.secondCount)));
        }
        recordRowText(clip, kCaptionField, localizedTextOr(kCaptionKey, kCaptionKey));
        if (MovieClip* frame = recordRowSubClip(clip, kFrameClip)) {
            // Selection wins over the alternate look, so a selected row looks the same at any
            // position in the list.
            frame->gotoAndStopAtLabel(selected_ ? kLabelSelected : (alternate ? kLabelAlternate : kLabelPlain));
        }
        recordRowText(clip, kNameField, record.name);
        recordRowText(clip, kValueField, String::format("%d", record.value));
        recordRowText(clip, kCountField, recordRowCount(record.firstCount));
        placeRowSlot(record);
        return true;
    }
    if (mode_ == 1) {
        clip->gotoAndStopAtLabel(selected_ ? kLabelSelected : kLabelNormal);
        recordRowText(clip, kNameField, record.name);
        recordRowText(clip, kCountField, String::format("%d", record.firstCount));
        // Negative values bypass the pattern, which would print -3 as "+-3"; 5 becomes "+5" and 0
        // becomes "+0".
        recordRowText(recordRowSubClip(clip, kNumberClip), kInnerField,
                      record.value < 0 ? String::format("%d", record.value)
                                       : String::format(kNumberPattern, record.value));
        if (MovieClip* valueClip = recordRowSubClip(clip, kValueClip)) {
            valueClip->gotoAndStopAtLabel(selected_ ? kLabelSelected : kLabelNormal);
            recordRowText(valueClip, kInnerField, String::format("%d", record.value));
        }
        placeRowSlot(record);
        recordRowText(recordRowSubClip(clip, kCountClip), kInnerField, String::format("%d", record.firstCount));
        return true;
    }
    reportError(String(kErrorText));
    return false;
}

bool RecordRowPart::fillStatBlock(const String& blockKey) {
    MovieClip* clip = getClip();
    TextField* field = clip != nullptr ? clip->findTextField(kStatField) : nullptr;
    if (field == nullptr) {
        return false;
    }
    // Markup is switched on before any text is set, because the values carry their colour as
    // markup from formatLinkText.
    field->setMarkup(true);
    field->setText(String());
    const bool modeThree = mode_ == 3;
    const char* const* stats = recordStatKeys(modeThree);
    const char* const* labels = recordStatLabelKeys(modeThree);
    String text;
    for (int line = 1; line <= 5; ++line) {
        // Without a stat source the values are empty, but all five labels are still written.
        const String value = stats_ != nullptr ? stats_->statValue(blockKey, stats[line - 1]) : String();
        if (line > 1) {
            text += String("\n");
        }
        // The label key doubles as the fallback, so a stat lacking a translation shows its key,
        // for example TID_STAT_WINS.
        text += localizedTextOr(labels[line - 1], labels[line - 1]);
        text += String(" ");
        text += formatLinkText(value, kStatValueColour);
    }
    field->setText(text);
    field->refreshLayout(true, false, false);
    return true;
}

} // namespace ql
