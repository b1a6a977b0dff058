// The object behind the request loop: one model slot and the raw floats a reply may carry.
//
// `Engine::execute` routes one parsed request by its `op`: `info`, `load` and `unload` are answered
// here, the speaker operations and `ctc_logits` directly, every other op goes to the loaded model.
// The slot holds at most one model; a failed `load` leaves it empty, and every model object is freed
// with the slot. Used from the request loop's thread only.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "request_args.hpp"

namespace tessary {

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs the request (a JSON object) with its audio payload, if any, and returns the operation's
  // result. Throws EngineError (or the JSON reader's exception) with the failure's detail. The binary
  // output is emptied first, so only a successful `ctc_logits` leaves floats in it.
  Json execute(const Json& request, Payload payload);

  // The raw floats to write behind the last successful reply.
  std::span<const float> binary_output() const { return binary_output_; }

 private:
  struct Impl;

  Json load(const Json& request);
  Json ctc_logits(const Json& request, Payload& payload);
  Json run_operation(const Json& request, Payload& payload);

  std::unique_ptr<Impl> impl_;
  std::vector<float> binary_output_;
};

// The `info` result: the protocol version and what this build can do.
Json engine_info();

}  // namespace tessary
