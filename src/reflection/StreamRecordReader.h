#pragma once

#include "reflection/BasicStreamReader.h"

namespace ql {

// Reads described records in the plain form that StreamRecordWriter writes;
// see reflection/BasicStreamReader.h.
class StreamRecordReader final : public BasicStreamReader<StreamForm::Plain> {
public:
    using BasicStreamReader::BasicStreamReader;
};

} // namespace ql
