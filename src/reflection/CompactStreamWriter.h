#pragma once

#include "reflection/BasicStreamWriter.h"

namespace ql {

// Writes described records in the compact form (presence bits in the separate bit state, varints);
// see reflection/BasicStreamWriter.h.
class CompactStreamWriter final : public BasicStreamWriter<StreamForm::Compact> {
public:
    using BasicStreamWriter::BasicStreamWriter;
};

} // namespace ql
