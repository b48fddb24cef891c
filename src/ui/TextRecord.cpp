#include "ui/TextRecord.h"

#include <memory>

namespace ql {

namespace {

std::unique_ptr<TextRecord>& globalTextRecord() {
    static std::unique_ptr<TextRecord> record;
    return record;
}

} // namespace

TextRecord& createTextRecord() {
    std::unique_ptr<TextRecord>& record = globalTextRecord();
    record = std::make_unique<TextRecord>();
    return *record;
}

TextRecord* currentTextRecord() {
    return globalTextRecord().get();
}

} // namespace ql
