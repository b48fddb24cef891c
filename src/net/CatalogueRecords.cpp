/*
 * Creates stream and panel entries by type id, and tells their kinds apart by the address of the
 * shape, which is one per program because the shapes are inline constants.
 */
#include "net/CatalogueRecords.h"

namespace ql {

namespace records {

bool isValidTeamRoomMember(const FieldRecord& member) {
    const int64_t side = member.number("side");
    const int64_t seat = member.number("seat");
    return side >= 0 && side <= 1 && seat >= 0 && seat <= 2;
}

} // namespace records

std::optional<FieldRecord> createStreamEntry(int32_t type) {
    const FieldShape* shape = records::kStreamEntries.find(type);
    if (shape == nullptr) {
        return std::nullopt;
    }
    return FieldRecord(*shape, type);
}

std::optional<FieldRecord> createPanelEntry(int32_t type) {
    const FieldShape* shape = records::kPanelEntries.find(type);
    if (shape == nullptr) {
        return std::nullopt;
    }
    // The type is kept beside the shape because panel types 1 and 2 share kPanelEntry1.
    return FieldRecord(*shape, type);
}

bool streamEntryFlagQuery1(const FieldRecord& entry) { return entry.shape() == &records::kStreamEntry2; }

bool streamEntryFlagQuery2(const FieldRecord& entry) {
    if (entry.shape() != &records::kStreamEntry4) {
        return false;
    }
    const int64_t value = entry.number("value3");
    return value == 114 || value == 115;
}

void mergePanelEntry(FieldRecord& entry, const FieldRecord& other) {
    // The shape test lets types 1 and 2 through on both sides, so only polyType() can insist that
    // other is of type 2.
    if (entry.shape() != &records::kPanelEntry1 || other.shape() != &records::kPanelEntry1 || other.polyType() != 2) {
        return;
    }
    entry.setNumber("flag3", other.number("flag3"));
    FieldValue& mine = entry.at("other");
    const FieldValue& theirs = other.at("other");
    // Presence is copied with the records, so an absent block in other also makes the one in entry
    // absent.
    mine.present = theirs.present;
    mine.records = theirs.records;
}

} // namespace ql
