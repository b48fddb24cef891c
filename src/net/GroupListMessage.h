#pragma once

#include "net/CatalogueMessage.h"

// The list of groups to browse (type 24304, service 11): the catalogue's body (a nullable list of group
// entries) and a flag that is not on the wire: with omitValue5 set every entry is written with 0 in place
// of its value5.

namespace ql {

class GroupListMessage final : public CatalogueMessage {
public:
    static constexpr int32_t kType = 24304;

    GroupListMessage();
    void encode() override;
    void clear() override;

    bool omitValue5 = false;
};

} // namespace ql
