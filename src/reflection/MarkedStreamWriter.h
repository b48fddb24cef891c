#pragma once

#include "reflection/BasicStreamWriter.h"

namespace ql {

// Writes described records in the marked form (presence bits in the main bit state, 8-byte 64-bit values, marker bytes);
// see reflection/BasicStreamWriter.h.
class MarkedStreamWriter final : public BasicStreamWriter<StreamForm::Marked> {
public:
    using BasicStreamWriter::BasicStreamWriter;
};

} // namespace ql
