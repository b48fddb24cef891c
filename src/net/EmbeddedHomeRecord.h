#pragma once

#include <memory>

#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "home/ProfileRecords.h"
#include "net/FieldTable.h"

// Home records carried inside message bodies by their own encode and decode (one definition of each
// record's wire form). A field table nests one through a one-field holder shape (net/CatalogueRecords.h),
// so that records, optional records and lists of them keep their usual wire framing.
//
// A record whose bytes fail is refused whole: the holder goes back to a fresh record and the message is
// refused.

namespace ql {

template <typename T>
class EmbeddedHomeRecord final : public EmbeddedRecord {
public:
    EmbeddedHomeRecord() : value_(std::make_unique<T>()) {}

    std::unique_ptr<EmbeddedRecord> clone() const override;
    void encode(ChecksumSink& stream) const override;
    bool decode(ByteStream& stream) override;
    // A short debug line; never a secret.
    String toString() const override;

    T& value() { return *value_; }
    const T& value() const { return *value_; }

private:
    std::unique_ptr<T> value_;
};

// The codecs of the home records for field tables.
extern const EmbeddedCodec kNamedRowRefsCodec;
extern const EmbeddedCodec kPlayerProfileCodec; // PlayerInfo
extern const EmbeddedCodec kNamedIdValuesCodec;
extern const EmbeddedCodec kProfileSummaryCodec;
extern const EmbeddedCodec kProfileDetailsCodec;
extern const EmbeddedCodec kPairedIdentityCodec;
extern const EmbeddedCodec kGroupMemberStatusCodec;
extern const EmbeddedCodec kGroupSummaryCodec;
extern const EmbeddedCodec kGroupSummaryExCodec;
extern const EmbeddedCodec kLocalizedTextCodec;
extern const EmbeddedCodec kCounterItemCodec;
extern const EmbeddedCodec kSettingsSlotBlockCodec;
extern const EmbeddedCodec kKindValueCodec;
extern const EmbeddedCodec kRewardEntryCodec; // data's RewardEntry in its home wire form

// The home record held by the Embedded field of the record, or null when the field is missing or of
// another codec.
template <typename T>
T* embeddedHomeRecord(FieldRecord& record, const char* field, const EmbeddedCodec& codec) {
    if (record.shape() == nullptr) {
        return nullptr;
    }
    const int32_t index = record.indexOf(field);
    if (index < 0 || record.shape()->fields[static_cast<size_t>(index)].codec != &codec) {
        return nullptr;
    }
    EmbeddedRecord* inner = record.values()[static_cast<size_t>(index)].embedded.get();
    return inner != nullptr ? &static_cast<EmbeddedHomeRecord<T>*>(inner)->value() : nullptr;
}

// The NamedRowRefs of a holder record of records::kNamedRowRefs (null for any other record).
NamedRowRefs* namedRowRefs(FieldRecord& holder);
const NamedRowRefs* namedRowRefs(const FieldRecord& holder);
// The player profile record (PlayerInfo) of a holder record of records::kPlayerProfileRecord.
PlayerInfo* playerProfile(FieldRecord& holder);
const PlayerInfo* playerProfile(const FieldRecord& holder);
// The records of holder records of the shapes of the same names in records::.
NamedIdValues* namedIdValues(FieldRecord& holder);
ProfileSummary* profileSummary(FieldRecord& holder);
ProfileDetails* profileDetails(FieldRecord& holder);
PairedIdentityRecord* pairedIdentity(FieldRecord& holder);
GroupMemberStatus* groupMemberStatus(FieldRecord& holder);
LocalizedText* localizedText(FieldRecord& holder);
CounterItem* counterItem(FieldRecord& holder);
const CounterItem* counterItem(const FieldRecord& holder);
SettingsSlotBlock* settingsSlotBlock(FieldRecord& holder);
KindValue* kindValue(FieldRecord& holder);
RewardEntry* rewardEntry(FieldRecord& holder);
// The summary of a holder of records::kGroupSummary or records::kGroupSummaryEx (kind() tells which).
GroupSummary* groupSummary(FieldRecord& holder);

} // namespace ql
