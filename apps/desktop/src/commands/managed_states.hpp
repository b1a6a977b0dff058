// The managed states that commands borrow through the application's state registry, looked up by
// type. Each is owned by the subsystem that registers it at start-up (the task queue once it is open);
// what each holds lands with that subsystem, so until then they are empty markers that only take part
// in the lookup.
#pragma once

namespace veltra::desktop::commands {

// The task queue of the running application; registered once the queue is open.
struct AppTaskQueueState {};
// The pending download-resolution question and its answer channel.
struct DownloadResolutionState {};
// Whether a model download is running when the user asks to quit, and the pending exit decision.
struct ModelDownloadExitState {};
// The sign-in callback address received while the front end was not listening.
struct PendingAuthCallbackState {};

}  // namespace veltra::desktop::commands
