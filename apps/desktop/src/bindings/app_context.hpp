// What the application hands to the commands it runs: the registry of managed states (process-wide
// objects that commands borrow, looked up by type), the event emitter towards the front end, and the
// link classifier that `inspect_video_links` uses. File locations come from the process-wide
// provider of veltra/core/app_paths.hpp (configuration store, preferences, recovery files all follow
// it); tests replace it with base::ScopedAppPaths.
//
// Invariants: states may be registered at any time (the task queue registers its state once it is
// open, while calls already arrive); lookups and registrations are serialised by one mutex and a
// looked-up state stays alive for as long as the caller holds it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/acquisition/video_source_records.hpp"

namespace veltra::desktop::bindings {

// The managed states of the application, one object per type.
class ManagedStates {
 public:
  // Registers `state` under its type, replacing an earlier one of the same type.
  template <class S>
  void manage(std::shared_ptr<S> state) {
    std::lock_guard lock(mutex_);
    states_[std::type_index(typeid(S))] = std::move(state);
  }
  // The registered state of type S, or null when none is registered.
  template <class S>
  std::shared_ptr<S> get() const {
    std::lock_guard lock(mutex_);
    const auto it = states_.find(std::type_index(typeid(S)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<S>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// Sends one event (kebab-case name, JSON payload) to every window; must not throw.
using EventEmitter = std::function<void(std::string_view name, nlohmann::json payload)>;

// Classifies one pasted link as a video source, or fails with "VIDEO_DOWNLOAD_INVALID_URL".
using VideoLinkClassifier = std::function<base::Result<core::VideoSource>(std::string_view link)>;

// The application handle as commands see it.
struct AppContext {
  std::shared_ptr<ManagedStates> states = std::make_shared<ManagedStates>();
  // Empty: events are dropped.
  EventEmitter emit_event;
  // Empty until the video-link classifier is part of the build; `inspect_video_links` then answers
  // that classification is not available rather than calling every link unusable.
  VideoLinkClassifier classify_video_link;
};

}  // namespace veltra::desktop::bindings
