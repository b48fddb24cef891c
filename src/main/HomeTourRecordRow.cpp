/*
 * Fills two record rows from one record of the first character and prints the texts and frame
 * labels their clips then show. The wide row is used twice: once for the record and once more,
 * after a stat source is attached, for its stat block. The small helpers turn a missing clip or
 * field into an empty text, so an incomplete clip shows up as gaps in the printed line. The
 * record, the selection and the stat table live on the stack and are handed over by reference or
 * address, so they have to outlast the calls that use them.
 */
#include "main/HomeTourRecordRow.h"

#include <string>

#include "app/HomeMode.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "datatools/RecordRow.h"
#include "home/PlayerState.h"
#include "main/HomeTourLine.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace {

// The current record of the walk: the first character row's.
class TourRecordSelection : public ql::RecordSelectionSource {
public:
    explicit TourRecordSelection(int32_t key) : key_(key) {}
    // True for the single key given at construction, so one record at most counts as current.
    bool isCurrentRecord(int32_t key) const override { return key == key_; }

private:
    int32_t key_;
};

// A missing clip, a missing field and an empty field all read as "".
std::string recordRowTourText(ql::MovieClip* clip, const char* name) {
    ql::TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? field->getText().c_str() : "";
}

// The type check comes before the static_cast, since a child of that name may be another kind of
// display object.
ql::MovieClip* recordRowTourSub(const ql::RecordRowPart& part, const char* name) {
    ql::DisplayObject* child = part.getClip() != nullptr ? part.getClip()->getChildByName(name) : nullptr;
    return child != nullptr && child->isMovieClip() ? static_cast<ql::MovieClip*>(child) : nullptr;
}

// The label of the frame the clip stands on now, which tells which look the fill selected.
std::string recordRowTourLabel(ql::MovieClip* clip) {
    return clip != nullptr ? clip->getFrameLabel(clip->getCurrentFrame()).c_str() : "";
}

} // namespace

void runHomeTourRecordRow(const ql::HomeMode& home, double seconds) {
    const ql::GameData* row = ql::DataTables::getRow(16, 0);
    const ql::PlayerState* player = home.player();
    if (row == nullptr || player == nullptr) {
        printHomeTourLine(seconds, "record row: no character row");
        return;
    }
    // Filled by position, so the order must follow the record's declaration: the last three are
    // the player's count, score and level. The stat block further down reads the level back as
    // value and the score as secondCount.
    const ql::RowRecord record{row->getGlobalId(), row->getNameText(), row, player->getCount(row),
                               player->getCharacterScore(row), player->getLevel(row)};
    // Built from the record's own key, so both rows see this record as the current one.
    TourRecordSelection selection(record.key);

    ql::RecordRowPart wide(2, &selection);
    const bool wideFilled = wide.fillRecordRow(record, true);
    // Taken after the fill and used again below to read the stat field.
    ql::MovieClip* clip = wide.getClip();
    const ql::DisplayObject* placeholder =
        clip != nullptr ? clip->getChildByName(ql::RecordRowPart::kPlaceholder) : nullptr;
    // The c_str() pointers come from temporaries that last until the end of this statement, so
    // none may be stored for later use. The data clip is reported in place only when the row slot
    // exists and the placeholder was found and is hidden.
    printHomeTourLine(seconds,
                      "record row %s: mode 2 %s, frame %s, status \"%s\", \"%s\" \"%s\", value %s, count \"%s\", "
                      "data clip %s",
                      row->getNameString().c_str(), wideFilled ? recordRowTourLabel(clip).c_str() : "not filled",
                      recordRowTourLabel(recordRowTourSub(wide, ql::RecordRowPart::kFrameClip)).c_str(),
                      recordRowTourText(clip, ql::RecordRowPart::kStatusField).c_str(),
                      recordRowTourText(clip, ql::RecordRowPart::kCaptionField).c_str(),
                      recordRowTourText(clip, ql::RecordRowPart::kNameField).c_str(),
                      recordRowTourText(clip, ql::RecordRowPart::kValueField).c_str(),
                      recordRowTourText(clip, ql::RecordRowPart::kCountField).c_str(),
                      wide.getRowSlot() != nullptr && placeholder != nullptr && !placeholder->isVisible()
                          ? "at the hidden placeholder"
                          : "missing");

    // The same record in the other mode; here the texts sit in an inner field of separate number,
    // value and count clips rather than directly in the row's clip.
    ql::RecordRowPart narrow(1, &selection);
    const bool narrowFilled = narrow.fillRecordRow(record, false);
    printHomeTourLine(
        seconds, "record row %s: mode 1 %s, number \"%s\", value clip %s \"%s\", count clip \"%s\"",
        row->getNameString().c_str(), narrowFilled ? recordRowTourLabel(narrow.getClip()).c_str() : "not filled",
        recordRowTourText(recordRowTourSub(narrow, ql::RecordRowPart::kNumberClip), ql::RecordRowPart::kInnerField)
            .c_str(),
        recordRowTourLabel(recordRowTourSub(narrow, ql::RecordRowPart::kValueClip)).c_str(),
        recordRowTourText(recordRowTourSub(narrow, ql::RecordRowPart::kValueClip), ql::RecordRowPart::kInnerField)
            .c_str(),
        recordRowTourText(recordRowTourSub(narrow, ql::RecordRowPart::kCountClip), ql::RecordRowPart::kInnerField)
            .c_str());

    // The stat block of the same row: its level and score, the character row's hitpoints, speed and radius.
    ql::StatValueTable stats;
    // Null when the row is of another class; the three character values then read 0.
    const auto* character = dynamic_cast<const ql::CharacterData*>(row);
    stats.set("level", ql::String::format("%d", record.value));
    stats.set("power", ql::String::format("%d", record.secondCount));
    stats.set("health", ql::String::format("%d", character != nullptr ? character->getHitpoints() : 0));
    stats.set("speed", ql::String::format("%d", character != nullptr ? character->getInt2() : 0));
    stats.set("radius", ql::String::format("%d", character != nullptr ? character->getInt3() : 0));
    // The table is complete before it is attached, and the source has to be set before the block
    // is filled.
    wide.setStatSource(&stats);
    const bool block = wide.fillStatBlock(row->getNameText());
    std::string lines = recordRowTourText(clip, ql::RecordRowPart::kStatField);
    // Each line break becomes a visible separator, so "a\nb" prints as "a | b". The search resumes
    // at the inserted text, which holds no line break, so the loop ends.
    for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at)) {
        lines.replace(at, 1, " | ");
    }
    printHomeTourLine(seconds, "record row %s: stat block %s", row->getNameString().c_str(),
                      block ? lines.c_str() : "not written");
}
