#pragma once

#include <functional>
#include <memory>

// The pose jobs of the 3-D models on the process's worker pool, and their bounded join: a job no worker
// has started yet runs on the joining thread at once; one that runs elsewhere is waited for up to the
// bound. A job that is still running then stays pending (its owner keeps the last pose and tries again
// next frame); what it works on must be owned by the job too, so that its owner may go meanwhile.

namespace ql {

class Task;

std::shared_ptr<Task> postPoseJob(std::function<void()> body);
// True once the job is done (or there is none; the handle is then emptied), false when it is still
// running after waitMilliseconds.
bool joinPoseJob(std::shared_ptr<Task>& job, int waitMilliseconds);
// The unbounded join: runs a job no worker has started here, else waits until it is done, however long it
// takes; `onLate` (may be empty) is called once when it is still running after lateMilliseconds. The
// handle is emptied. True when there was a job.
bool waitPoseJob(std::shared_ptr<Task>& job, int lateMilliseconds, const std::function<void()>& onLate);

} // namespace ql
