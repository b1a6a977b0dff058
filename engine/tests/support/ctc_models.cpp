// wav2vec2-family CTC models for tests and benchmarks (see ctc_models.hpp).
#include "ctc_models.hpp"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine_process.hpp"
#include "veltra/test_support/test_files.hpp"

namespace tessary::testing {
namespace {

// Runs one of the engine's Python tools; throws with its standard error when it fails.
void run_tool(const std::string& script, const std::vector<std::string>& args, const std::filesystem::path& out,
              const std::filesystem::path& log) {
  std::vector<std::string> command = {std::string("PYTHONPATH=") + TESSARY_GGUF_PY, "/usr/bin/python3",
                                      std::string(TESSARY_ENGINE_TOOLS) + "/" + script};
  command.insert(command.end(), args.begin(), args.end());
  if (run_program("/usr/bin/env", command, out, log) != 0) {
    throw std::runtime_error(script + " failed: " + read_file_text(log));
  }
}

}  // namespace

void write_ctc_test_model(const std::filesystem::path& path, const CtcModelOptions& options) {
  std::vector<std::string> args = {path.string(), "--variant", options.variant, "--size", options.size,
                                   "--type", options.type, "--seed", std::to_string(options.seed)};
  args.insert(args.end(), options.extra.begin(), options.extra.end());
  run_tool("make_ctc_model.py", args, "/dev/null", path.string() + ".log");
}

ReferenceLogits reference_ctc_logits(const std::filesystem::path& model, const std::vector<float>& samples,
                                     const std::filesystem::path& work_dir) {
  const auto audio = work_dir / "reference-audio.f32";
  const auto logits = work_dir / "reference-logits.f32";
  const auto shape = work_dir / "reference-shape.json";
  {
    std::ofstream out(audio, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
  }
  run_tool("ctc_reference.py", {model.string(), audio.string(), logits.string()}, shape,
           work_dir / "reference.log");
  const nlohmann::json dims = nlohmann::json::parse(read_file_text(shape));
  ReferenceLogits result;
  result.frames = dims["frames"];
  result.vocab = dims["vocab"];
  result.values.resize(static_cast<std::size_t>(result.frames * result.vocab));
  std::ifstream in(logits, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(result.values.data()), static_cast<std::streamsize>(result.values.size() * 4))) {
    throw std::runtime_error("the reference logits are cut short");
  }
  return result;
}

}  // namespace tessary::testing
