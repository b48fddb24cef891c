#pragma once

#include "reflection/BasicStreamWriter.h"

namespace ql {

// Writes described records in the plain form (every scalar present, no presence bits), which StreamRecordReader reads;
// see reflection/BasicStreamWriter.h.
class StreamRecordWriter final : public BasicStreamWriter<StreamForm::Plain> {
public:
    using BasicStreamWriter::BasicStreamWriter;
};

} // namespace ql
