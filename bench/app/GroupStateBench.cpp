// The group state taking the group's arrival from the server: the own group's details (24301) with 100
// members and the group data (24399) naming that group, decoded from their bytes and handled by
// GroupState, against decoding the same two messages alone in the same run. The group data carries no
// member list of its own; the members it stands for come with the details.
//
//   cmake --build build/bench --target app_bench && build/bench/bench/app_bench --benchmark_filter=Group
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/GroupState.h"
#include "core/LongId.h"
#include "net/CatalogueMessage.h"

namespace {

using namespace ql;

constexpr int kMembers = 100;
const LongId kGroup{8, 31};

struct EncodedBody {
    int32_t type = 0;
    std::string bytes;
};

EncodedBody encode(int32_t type, void (*fill)(FieldRecord&)) {
    auto message = makeCatalogueMessage(type);
    fill(message->fields());
    message->encode();
    const ByteStream& body = message->stream();
    return {type, std::string(reinterpret_cast<const char*>(body.getData()), static_cast<size_t>(body.getLength()))};
}

void fillDetails(FieldRecord& fields) {
    fields.setNumber("ownGroup", 1);
    FieldRecord& profile = fields.record("profile");
    profile.record("entry").setId("id", kGroup);
    profile.record("entry").setText("name", String("Bench Group"));
    profile.at("members").present = true;
    for (int i = 0; i < kMembers; ++i) {
        FieldRecord& member = profile.append("members");
        member.setId("memberId", LongId(5, i + 1));
        member.setNumber("score", 1000 - i);
        member.setNumber("presenceState", i % 3);
    }
}

void fillGroupData(FieldRecord& fields) {
    fields.setNumber("value", 5);
    FieldRecord& entry = fields.record("ownGroup").record("entry");
    entry.setId("id", kGroup);
    entry.setText("name", String("Bench Group"));
    entry.setNumber("value1", kMembers);
}

MessagePtr decoded(const EncodedBody& body) {
    auto message = makeCatalogueMessage(body.type);
    message->setBody(body.bytes.data(), static_cast<int32_t>(body.bytes.size()));
    if (!message->decode()) {
        return nullptr;
    }
    return MessagePtr(message.release());
}

void BM_GroupStateTakesGroupOf100Members(benchmark::State& state) {
    const EncodedBody details = encode(24301, &fillDetails);
    const EncodedBody groupData = encode(24399, &fillGroupData);
    GroupState group;
    for (auto _ : state) {
        MessagePtr first = decoded(details);
        MessagePtr second = decoded(groupData);
        benchmark::DoNotOptimize(group.handleMessage(first));
        benchmark::DoNotOptimize(group.handleMessage(second));
    }
    if (group.members() == nullptr || static_cast<int>(group.members()->size()) != kMembers || !group.isInGroup()) {
        state.SkipWithError("the group state did not take the group");
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_GroupStateTakesGroupOf100Members);

void BM_DecodeGroupOf100MembersReference(benchmark::State& state) {
    const EncodedBody details = encode(24301, &fillDetails);
    const EncodedBody groupData = encode(24399, &fillGroupData);
    for (auto _ : state) {
        MessagePtr first = decoded(details);
        MessagePtr second = decoded(groupData);
        benchmark::DoNotOptimize(first.get());
        benchmark::DoNotOptimize(second.get());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_DecodeGroupOf100MembersReference);

} // namespace
