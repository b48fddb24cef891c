#pragma once

// The fixed texts of the home commands: JSON member names and report texts, kept in one place.

namespace ql::command_texts {

// JSON envelope of one command: the type id and the command's own JSON form.
inline constexpr const char kTypeKey[] = "type";
inline constexpr const char kBodyKey[] = "body";

// Base JSON form of every command, in this order (the order of Command::encode).
inline constexpr const char kAddedTickKey[] = "tick";
inline constexpr const char kExecuteTickKey[] = "executeTick";
inline constexpr const char kPlayerIdHighKey[] = "playerIdHigh";
inline constexpr const char kPlayerIdLowKey[] = "playerIdLow";

// The delivery command's member after the base form.
inline constexpr const char kDeliveryKindKey[] = "deliveryKind";

// The server value of a server command (after the base form).
inline constexpr const char kServerValueKey[] = "serverValue";

// Missing members of a command's JSON form (reportError, one per member).
inline constexpr const char kMissingAddedTick[] = "Command JSON: missing member 'tick'";
inline constexpr const char kMissingExecuteTick[] = "Command JSON: missing member 'executeTick'";
inline constexpr const char kMissingPlayerIdHigh[] = "Command JSON: missing member 'playerIdHigh'";
inline constexpr const char kMissingPlayerIdLow[] = "Command JSON: missing member 'playerIdLow'";
inline constexpr const char kMissingDeliveryKind[] = "Command JSON: missing member 'deliveryKind'";

// Envelope reading.
inline constexpr const char kMissingType[] = "Command JSON: the envelope has no numeric type id";
inline constexpr const char kBadType[] = "Command JSON: type id %lld is not a 32-bit integer";

// Factory.
inline constexpr const char kUnknownType[] = "CommandFactory: no command type %d";
inline constexpr const char kDeliveryNotCreated[] = "CommandFactory: the delivery command (type 1000) is not created by type id";
inline constexpr const char kTypeOutOfRange[] = "CommandFactory: type id %d outside 0..%d cannot be registered";
inline constexpr const char kDuplicateType[] = "CommandFactory: type id %d is already registered";
inline constexpr const char kNullCreator[] = "CommandFactory: type id %d registered without a creator";
inline constexpr const char kCreatorTypeMismatch[] = "CommandFactory: the creator registered for type id %d makes commands of type %d";
inline constexpr const char kDecodeFailed[] = "CommandFactory: command of type %d could not be decoded";

inline constexpr const char kNotCopied[] = "CommandFactory: a command of type %d cannot be copied (no class by that id)";

// Decoding.
inline constexpr const char kUnstampedCommand[] = "Command: decoded command of type %d has no tick";

// Delivery command.
inline constexpr const char kDeliveryRefused[] = "HomeTicker: a delivery was refused (%d)";
inline constexpr const char kDeliveryWithoutHandler[] = "DeliveryCommand: delivery kind %d changes nothing on this side";

// Field commands.
inline constexpr const char kTooManyFields[] = "FieldCommand: a table of %d fields is longer than a command holds";

// Command lists and batches.
inline constexpr const char kListUnknownType[] = "CommandList: a command the factory cannot read ends the list";
inline constexpr const char kBatchRefused[] = "CommandBatch: the batch could not be read";
inline constexpr const char kBatchExtraTooLong[] = "CommandBatch: byte block of %d bytes refused";

// Grants.
inline constexpr const char kGrantNotApplied[] = "Grant: a unit of type %d is dropped: no home settings keep it";
inline constexpr const char kGrantUnknownType[] = "Grant: no grant of type %d";

// Logic and queue.
inline constexpr const char kCommandFailed[] = "CommandManager: command of type %d failed with %d";
inline constexpr const char kDeliveryQueued[] = "CommandManager: a delivery (type %d) is not run from the queue";
inline constexpr const char kHeldNotClientRun[] = "CommandManager: command of type %d is not run by the client; it stays queued";
inline constexpr const char kHeldBeforeInit[] = "CommandManager: command of type %d waits for the logic to be initialized";
inline constexpr const char kNullCommand[] = "HomeTicker: no command to add";
inline constexpr const char kNotReady[] = "HomeTicker: the home is not ready; command of type %d dropped";
inline constexpr const char kTakeWithoutList[] = "CommandOutbox: no list to take";
inline constexpr const char kEntryUnknownType[] = "Command: home entry of unknown type %d";
inline constexpr const char kNoticeMissing[] = "Command: no home entry numbered %d to resolve (%d)";
inline constexpr const char kEntryNotClaimable[] = "Command: home entry %d is missing or already claimed (%d)";
inline constexpr const char kDeliveryLevelAboveMax[] = "DeliveryCommand: level %d is above the maximum level %d";
inline constexpr const char kUnknownRowId[] = "Command: no data row has the id %d";

} // namespace ql::command_texts
