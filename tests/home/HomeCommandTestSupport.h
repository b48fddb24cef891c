#pragma once

// Fills the home commands from their own field tables, so that the codec tests, the benchmark and the fuzz
// corpus writer cover every field of every class without a list of their own.

#include <memory>
#include <string>

#include "core/ByteStream.h"
#include "core/String.h"
#include "home/CommandFactory.h"
#include "home/FieldCommand.h"
#include "home/HomeCommands.h"
#include "home/HomeEntry.h"
#include "HomeDataFixture.h"

namespace ql::command_fixture {

// The process-wide factory, which holds every home command class.
inline CommandFactory& factory() {
    return CommandFactory::getInstance();
}

// Every field of the command set to a value that differs by field and seed; records present, lists of two.
inline void fill(FieldCommand& command, int seed) {
    command.setAddedTick(seed + 1);
    command.setExecutionTick(seed + 2);
    command.setPlayerId(LongId(seed + 3, -(seed + 4)));
    if (auto* server = dynamic_cast<ServerCommand*>(&command); server != nullptr) {
        server->setServerValue(seed * 3);
    }
    const auto fields = command.getFields();
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const CommandField& field = fields[i];
        switch (field.kind) {
        case FieldKind::kVarInt:
            command.setInt(i, (i % 2 == 0 ? 1 : -1) * (1000 * i + seed + 7));
            break;
        case FieldKind::kInt32:
            command.setInt(i, -70000 - i - seed);
            break;
        case FieldKind::kInt8:
            command.setInt(i, -5 + i + seed % 7);
            break;
        case FieldKind::kUByte:
            command.setInt(i, 200 + i);
            break;
        case FieldKind::kBool:
            command.setBool(i, (i + seed) % 2 == 0);
            break;
        case FieldKind::kString:
        case FieldKind::kStringRef:
        case FieldKind::kPresentString:
            command.setText(i, std::make_unique<String>(String::format("text %d", i + seed)));
            break;
        case FieldKind::kRow:
            command.setRow(i, home_fixture::row(field.limit > 0 ? field.limit : 23, seed + i));
            break;
        case FieldKind::kBoxedVarInt:
            command.setBox(i, true, 6 + seed);
            break;
        case FieldKind::kOptionalRecord:
            if (command.getType() == ServerNoticeCommand::kType) {
                auto record = std::make_unique<HomeEntryRecord>();
                record->entry = createHomeEntry(48);
                home_fixture::fillEntry(*record->entry, seed);
                command.setRecordBox(i, std::move(record));
            } else {
                command.setRecordBox(i, field.record());
            }
            break;
        case FieldKind::kRecordList:
        case FieldKind::kOptionalRecordList: {
            auto& list = command.makeRecords(i);
            list.push_back(field.record());
            list.push_back(field.record());
            break;
        }
        case FieldKind::kBase:
            break;
        }
    }
}

inline std::string bytesOf(const Command& command) {
    ByteStream stream(64);
    CommandFactory::writeCommand(stream, command);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

// A filled command of the type.
inline std::unique_ptr<Command> filled(int32_t type, int seed) {
    std::unique_ptr<Command> command = factory().create(type);
    if (auto* fields = dynamic_cast<FieldCommand*>(command.get()); fields != nullptr) {
        fill(*fields, seed);
    }
    return command;
}

} // namespace ql::command_fixture
