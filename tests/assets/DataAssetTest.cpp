#include <gtest/gtest.h>

#include "assets/DataAsset.h"
#include "json/JsonNode.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {
namespace {

class TuningAsset : public DescribedDataAsset<TuningAsset> {
public:
    TuningAsset() : DescribedDataAsset(kind()) {}
    static const AssetType& kind() {
        static const AssetType k("TestTuningAsset");
        return k;
    }
    static const TypeDescriptor* getTypeDescriptor() { return describeType<TuningAsset>("TestTuningAsset"); }
    static void describeFields(FieldListBuilder<TuningAsset>& fields) {
        fields.add("speed", &TuningAsset::speed).add("count", &TuningAsset::count).add("title", &TuningAsset::title);
    }
    float speed = 1.5f;
    int32_t count = 0;
    String title;
};

TEST(DataAssetTest, DescribedFieldsAreVisitedWithoutAHandWrittenVisit) {
    TuningAsset source;
    source.speed = 4.25f;
    source.count = -3;
    source.title = String("fast");
    JsonObject root;
    {
        JsonRecordWriter writer(&root);
        source.visitFields(writer);
    }
    EXPECT_NE(root.getNumber("speed"), nullptr);
    TuningAsset back;
    JsonRecordReader reader(&root);
    back.visitFields(reader);
    EXPECT_EQ(back.speed, 4.25f);
    EXPECT_EQ(back.count, -3);
    EXPECT_EQ(back.title, String("fast"));
}

} // namespace
} // namespace ql
