#pragma once

#include "reflection/BasicStreamReader.h"

namespace ql {

// Reads described records in the compact form that CompactStreamWriter writes;
// see reflection/BasicStreamReader.h.
class CompactStreamReader final : public BasicStreamReader<StreamForm::Compact> {
public:
    using BasicStreamReader::BasicStreamReader;
};

} // namespace ql
