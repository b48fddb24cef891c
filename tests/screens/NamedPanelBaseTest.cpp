// The named panels' base: the name it is made with, alone or with a clip from an export.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HomePressFixture.h"
#include "screens/messages/NamedPanelBase.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

class SamplePanel final : public NamedPanelBase {
public:
    explicit SamplePanel(const char* name) : NamedPanelBase(String(name)) {}
    SamplePanel(const char* name, const char* exportName)
        : NamedPanelBase(String(name), String("ui/main.qc"), String(exportName)) {}
    int namedPanelKind() const override { return 1; }
};

using NamedPanelBaseTest = HomePressFixture;

TEST_F(NamedPanelBaseTest, ItKeepsItsNameWithOrWithoutAClip) {
    const SamplePanel plain("plain");
    EXPECT_EQ(std::string(plain.name().c_str()), "plain");
    EXPECT_EQ(plain.getClip(), nullptr);
    const SamplePanel clipped("clipped", "text_entry_panel");
    EXPECT_EQ(std::string(clipped.name().c_str()), "clipped");
    ASSERT_NE(clipped.getClip(), nullptr);
    EXPECT_NE(clipped.getClip()->getChildByName("entry_field"), nullptr);
    EXPECT_EQ(clipped.namedPanelKind(), 1);
}

} // namespace
} // namespace ql
