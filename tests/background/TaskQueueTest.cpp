/*
 * Checks the bookkeeping of task ids as they go from queued to running to done, or are cancelled
 * on the way. TakeNext hands out one task at a time and FinishRunning must follow before the next,
 * while ids already seen stay known to the queue.
 */
#include "background/TaskQueue.h"

#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

TEST(TaskQueue, TasksRunInTheirOrderAndEachIdIsTakenOnce) {
    CTaskQueue queue;
    EXPECT_TRUE(queue.IsIdle());
    EXPECT_EQ(queue.Add(3), CTaskQueue::arQueued);
    EXPECT_EQ(queue.Add(1), CTaskQueue::arQueued);
    EXPECT_EQ(queue.Add(3), CTaskQueue::arAlreadyQueued);
    int32_t id = 0;
    ASSERT_TRUE(queue.TakeNext(id));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(queue.Add(3), CTaskQueue::arAlreadyQueued); // running
    // Taking a second task while 3 is running is a caller's error and throws, whereas an empty
    // queue merely returns false.
    EXPECT_THROW(queue.TakeNext(id), VObj::CInternalError);
    queue.FinishRunning();
    EXPECT_EQ(queue.Add(3), CTaskQueue::arAlreadyTaken);
    ASSERT_TRUE(queue.TakeNext(id));
    EXPECT_EQ(id, 1);
    queue.FinishRunning();
    EXPECT_FALSE(queue.TakeNext(id));
    EXPECT_TRUE(queue.IsIdle());
}

TEST(TaskQueue, Cancel_DependsOnWhereTheTaskIs) {
    CTaskQueue queue;
    queue.Add(1);
    queue.Add(2);
    queue.Add(3);
    int32_t id = 0;
    queue.TakeNext(id);
    EXPECT_EQ(queue.Cancel(1), CTaskQueue::crRunning);
    EXPECT_EQ(queue.Cancel(2), CTaskQueue::crRemoved);
    EXPECT_EQ(queue.Cancel(2), CTaskQueue::crDone);
    // Cancelling an unknown id also records it, so the second call finds it done.
    EXPECT_EQ(queue.Cancel(9), CTaskQueue::crUnknown);
    EXPECT_EQ(queue.Cancel(9), CTaskQueue::crDone);
    // Neither a cancelled task nor one cancelled before it came runs later.
    EXPECT_EQ(queue.Add(2), CTaskQueue::arAlreadyTaken);
    EXPECT_EQ(queue.Add(9), CTaskQueue::arAlreadyTaken);
    queue.FinishRunning();
    EXPECT_EQ(queue.Cancel(1), CTaskQueue::crDone);
    ASSERT_TRUE(queue.TakeNext(id));
    EXPECT_EQ(id, 3);
}
