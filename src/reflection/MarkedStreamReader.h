#pragma once

#include "reflection/BasicStreamReader.h"

namespace ql {

// Reads described records in the marked form that MarkedStreamWriter writes (marker bytes checked);
// see reflection/BasicStreamReader.h.
class MarkedStreamReader final : public BasicStreamReader<StreamForm::Marked> {
public:
    using BasicStreamReader::BasicStreamReader;
};

} // namespace ql
