/*
 * Encodes the group list, on request with value5 zeroed in each entry.
 */
#include "net/GroupListMessage.h"

namespace ql {

GroupListMessage::GroupListMessage() : CatalogueMessage(*findCatalogueShape(kType)) {}

void GroupListMessage::encode() {
    if (!omitValue5) {
        CatalogueMessage::encode();
        return;
    }
    // Works on a deep copy, so the message keeps its real values.
    FieldRecord written = fields();
    for (FieldRecord& entry : written.at("entries").records) {
        entry.setNumber("value5", 0);
    }
    written.encode(stream());
}

void GroupListMessage::clear() {
    CatalogueMessage::clear();
    omitValue5 = false;
}

} // namespace ql
