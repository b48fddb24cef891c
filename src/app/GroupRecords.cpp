#include "app/GroupRecords.h"

#include <algorithm>
#include <climits>

#include "core/ByteStream.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {

namespace {

int32_t toInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

} // namespace

const LongId& GroupEntryView::id() const { return entry_->at("id").id; }

const String* GroupEntryView::name() const {
    const FieldValue& name = entry_->at("name");
    return name.present ? &name.text : nullptr;
}

int32_t GroupEntryView::kind() const { return toInt32(entry_->number("value1")); }
int32_t GroupEntryView::memberCount() const { return toInt32(entry_->number("value2")); }
int32_t GroupEntryView::value3() const { return toInt32(entry_->number("value3")); }
int32_t GroupEntryView::value4() const { return toInt32(entry_->number("value4")); }
int32_t GroupEntryView::rowId() const { return toInt32(entry_->number("rowA")); }

GroupMember::GroupMember() : record_(records::kGroupMember) {}

GroupMember::GroupMember(FieldRecord record) : record_(records::kGroupMember) {
    if (record.shape() == &records::kGroupMember) {
        record_ = std::move(record);
    }
}

const LongId& GroupMember::id() const { return record_.values()[kId].id; }

int32_t GroupMember::get(Index index) const { return toInt32(record_.values()[index].number); }

void GroupMember::set(Index index, int64_t value) { record_.values()[index].number = value; }

const NamedRowRefs* GroupMember::displayRecord() const {
    const FieldValue& holder = record_.values()[kDisplayRecord];
    return holder.records.empty() ? nullptr : namedRowRefs(holder.records.front());
}

int32_t GroupMember::block(int index) const {
    switch (index) {
    case 1: return get(kBlock1);
    case 2: return get(kBlock2);
    case 3: return get(kBlock3);
    case 4: return get(kBlock4);
    case 8: return get(kBlock8);
    default: return 0;
    }
}

int32_t GroupMember::groupEventsLeft() const {
    return toInt32(std::max<int64_t>(0, int64_t{groupEventLimit()} - groupEventUsed()));
}

void GroupMember::setId(const LongId& id) { record_.values()[kId].id = id; }

void GroupMember::applyUpdate(int32_t presenceState, int32_t slotId, bool eligible, int32_t used, int32_t limit,
                              int32_t count) {
    if (presenceState == 0 && this->presenceState() != 0) {
        set(kLastSeen, 0); // just went offline
    }
    set(kPresenceState, presenceState);
    set(kSlotId, slotId);
    set(kGroupEventEligible, eligible ? 1 : 0);
    set(kGroupEventUsed, used);
    set(kGroupEventLimit, limit);
    set(kGroupEventCount, count);
}

void GroupMember::encode(ChecksumSink& stream) const { record_.encode(stream); }

bool GroupMember::decode(ByteStream& stream) {
    record_.reset(records::kGroupMember);
    return record_.decode(stream);
}

void GroupMember::clear() { record_.reset(records::kGroupMember); }

std::unique_ptr<GroupInfoRecord> GroupInfoRecord::fromProfile(FieldRecord profile) {
    auto info = std::make_unique<GroupInfoRecord>();
    if (profile.shape() != &records::kGroupProfile) {
        return info;
    }
    FieldValue& entry = profile.at("entry");
    if (!entry.records.empty()) {
        info->group_ = std::move(entry.records.front());
    }
    FieldValue& text = profile.at("description");
    if (text.present) {
        info->text_ = std::move(text.text);
    }
    FieldValue& members = profile.at("members");
    if (members.present) {
        GroupMemberList list;
        list.reserve(members.records.size());
        for (FieldRecord& member : members.records) {
            list.emplace_back(std::move(member));
        }
        info->members_ = std::move(list);
    }
    return info;
}

const LongId* GroupInfoRecord::getGroupId() const { return group_ ? &group_->at("id").id : nullptr; }

std::optional<GroupMemberList> GroupInfoRecord::takeMembers() {
    std::optional<GroupMemberList> taken = std::move(members_);
    members_.reset();
    return taken;
}

FieldRecord GroupInfoRecord::toProfile() const {
    FieldRecord profile(records::kGroupProfile);
    if (group_) {
        profile.at("entry").records.front() = *group_;
    }
    if (text_) {
        profile.setText("description", *text_);
    }
    if (members_) {
        FieldValue& members = profile.at("members");
        members.present = true;
        members.records.reserve(members_->size());
        for (const GroupMember& member : *members_) {
            members.records.push_back(member.fields());
        }
    }
    return profile;
}

void GroupInfoRecord::encode(ChecksumSink& stream) const { toProfile().encode(stream); }

bool GroupInfoRecord::decode(ByteStream& stream) {
    destroy();
    FieldRecord profile(records::kGroupProfile);
    if (!profile.decode(stream)) {
        return false;
    }
    *this = std::move(*fromProfile(std::move(profile)));
    return true;
}

std::unique_ptr<GroupInfoRecord> GroupInfoRecord::clone() const {
    ByteStream scratch(0);
    encode(scratch);
    scratch.rewindForReading();
    auto copy = std::make_unique<GroupInfoRecord>();
    if (!copy->decode(scratch)) {
        return nullptr;
    }
    return copy;
}

void GroupInfoRecord::destroy() {
    group_.reset();
    text_.reset();
    members_.reset();
}

namespace group_details {

std::unique_ptr<GroupInfoRecord> takeInfo(Message& message) {
    const int32_t type = message.messageType();
    auto* catalogue = type == kDetailsType || type == kInfoType ? dynamic_cast<CatalogueMessage*>(&message) : nullptr;
    if (catalogue == nullptr) {
        return nullptr;
    }
    FieldRecord& profile = catalogue->fields().record("profile");
    auto info = GroupInfoRecord::fromProfile(std::move(profile));
    profile.reset(records::kGroupProfile);
    return info;
}

bool isOwnGroup(const Message& message) {
    const auto* catalogue =
        message.messageType() == kDetailsType ? dynamic_cast<const CatalogueMessage*>(&message) : nullptr;
    return catalogue != nullptr && catalogue->fields().number("ownGroup") != 0;
}

std::unique_ptr<CatalogueMessage, MessageDeleter> makeDetailsMessage(bool ownGroup, const GroupInfoRecord& info) {
    auto message = makeCatalogueMessage(kDetailsType);
    message->fields().setNumber("ownGroup", ownGroup ? 1 : 0);
    message->fields().record("profile") = info.toProfile();
    return message;
}

} // namespace group_details

} // namespace ql
