// Record files read whole into a record: the first byte picks the compact form (odd) or JSON (even), the
// rest is the file. Whatever the bytes, the read ends without touching memory outside the input, and a
// read that fails leaves the record exactly as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "assets/RecordFiles.h"
#include "core/Array.h"
#include "core/ByteStream.h"
#include "reflection/FieldVisitor.h"
#include "reflection/RecordCodec.h"

namespace {

class FuzzRecord : public ql::SerializableRecord {
public:
    int32_t count = 0;
    int64_t stamp = 0;
    ql::String name;
    ql::Array<int32_t> values;
    int32_t getRecordVersion() const override { return 1; }
    void describe(ql::FieldVisitor& v) override {
        count = v.visitInt(count, "count", 0);
        stamp = v.visitInt64(stamp, "stamp", 0);
        name = v.visitString(name, "name", ql::String());
        v.visitIntArray(values, "values");
    }
};

std::string compactOf(FuzzRecord& record) {
    ql::ByteStream stream(0);
    record.encode(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

std::string gFolder;
std::string gPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    char pattern[] = "/tmp/ql_recordfiles_fuzz_XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) gFolder = made;
    gPath = gFolder.empty() ? std::string() : gFolder + "/record";
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gFolder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || gPath.empty()) return 0;
    if (FILE* out = std::fopen(gPath.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    }
    FuzzRecord record;
    record.count = 7;
    record.stamp = -3;
    record.name = "before";
    record.values.add(11);
    const std::string before = compactOf(record);
    const bool binary = (data[0] & 1) != 0;
    const ql::RecordFileResult result = binary ? ql::loadBinaryRecord(record, gPath)
                                               : ql::loadReflectedDocument(record, nullptr, gPath, false);
    if (!result.ok && compactOf(record) != before) __builtin_trap();
    if (result.ok != result.error.isEmpty()) __builtin_trap();
    return 0;
}
