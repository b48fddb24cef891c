#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Task.h"

namespace ql {
namespace {

// A task put in front is taken before every task pending at that time; later pushes still queue behind.
TEST(TaskQueuePushFrontTest, FrontTasksAreTakenFirst) {
    TaskQueue queue;
    std::string order;
    const auto task = [&order](char c) { return std::make_shared<Task>([&order, c] { order += c; }); };
    queue.push(task('a'));
    queue.push(task('b'));
    queue.pushFront(task('x'));
    queue.pushFront(task('y'));
    queue.push(task('c'));
    EXPECT_EQ(queue.pendingCount(), 5);
    while (std::shared_ptr<Task> next = queue.tryTakeTask()) {
        next->run();
    }
    EXPECT_EQ(order, "yxabc");
    EXPECT_EQ(queue.pendingCount(), 0);
}

} // namespace
} // namespace ql
