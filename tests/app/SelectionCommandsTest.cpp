// The selection popup's confirmations become the home's row-choice command.
#include "app/SelectionCommands.h"
#include "home/HomeCommands.h"
#include "ui/SelectionTabsPopup.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(SelectionCommandsTest, TheDefaultsGoOutAsARowChoiceWithTheSlotCode) {
    for (int slot : {0, 1, 5, 10}) {
        // The three zeros come back as two null rows and a false flag, so a request without a
        // subject still yields a command.
        std::unique_ptr<Command> command = makeRowChoiceCommand(SelectionRequest{0, 0, 0, slot});
        auto* typed = dynamic_cast<SetRowChoiceCommand*>(command.get());
        // Also catches a null command, since the cast then gives null; it must stop the test
        // before the dereferences below.
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->getType(), 568);
        EXPECT_EQ(typed->getRow(0), nullptr);
        EXPECT_EQ(typed->getRow(1), nullptr);
        EXPECT_FALSE(typed->getBool(2));
        EXPECT_EQ(typed->getInt(3), slot);
    }
}

TEST(SelectionCommandsTest, AnUnknownSubjectOrNoHomeSendsNothing) {
    EXPECT_EQ(makeRowChoiceCommand(SelectionRequest{48000123, 0, 0, 5}), nullptr); // no data set loaded
    // The first test builds a command from these same values, so the false comes from queueing
    // without a home.
    EXPECT_FALSE(queueSelection(SelectionRequest{0, 0, 0, 5}));
}

} // namespace
} // namespace ql
