// The object behind the request loop (see engine.hpp).
#include "engine.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <thread>

#include "ctc_recognizer.hpp"
#include "embedding_result.hpp"
#include "engine_error.hpp"
#include "frame_description.hpp"
#include "model_file.hpp"
#include "speaker_operations.hpp"
#include "text_embedding.hpp"
#include "text_generation.hpp"
#include "voice_activity.hpp"
#include "whisper_recognizer.hpp"

namespace tessary {
namespace {

// Every kind `load` knows, in the order it tests them.
constexpr std::array<std::string_view, 14> known_kinds = {
    "asr", "translation", "dense", "reranker", "clip_text", "image", "wemm",
    "lfm25vl", "ocr", "face", "vad", "speaker", "wespeaker", "llm"};

constexpr std::int64_t max_reply_payload_bytes = 268435456;

// The CTC model families, served by the engine's own wav2vec2 encoder.
bool is_ctc_family(std::string_view name) { return name == "wav2vec2" || name == "hubert" || name == "data2vec"; }

}  // namespace

// The model slot: the kind as `load` was given it and the library object of the loaded model.
// Destroying the slot frees the model.
struct Engine::Impl {
  std::string kind;
  std::unique_ptr<SpeechRecognizer> recognizer;     // kind "asr"
  std::unique_ptr<VoiceActivityDetector> detector;  // kind "vad"
  std::unique_ptr<LanguageModel> language;          // kinds "llm", "translation"
  std::unique_ptr<TextEmbedder> embedder;           // kinds "dense", "reranker"
  std::unique_ptr<VisionModel> vision;              // kinds "lfm25vl", "ocr"
  int threads = 4;
  int dimension = 0;
  bool biometric_acknowledged = false;

  bool loaded() const {
    return recognizer != nullptr || detector != nullptr || language != nullptr || embedder != nullptr ||
           vision != nullptr;
  }
};

Json engine_info() {
  return {
      {"asr_backends", "whisper,wav2vec2,hubert,data2vec"},
      {"asr_dflash", false},
      {"asr_language_tags", true},
      {"backend", "cpu"},
      {"binary_f32le", 1},
      {"ctc_logits", true},
      {"ffmpeg", false},
      {"protocol", 1},
      {"text_translation", true},
  };
}

Engine::Engine() : impl_(std::make_unique<Impl>()) {}

Engine::~Engine() = default;

Json Engine::execute(const Json& request, Payload payload) {
  binary_output_.clear();
  const std::string op = required_string(request, "op");
  if (op == "info") {
    return engine_info();
  }
  if (op == "load") {
    if (impl_->loaded()) {
      fail("model_already_loaded");
    }
    return load(request);
  }
  if (op == "unload") {
    impl_.reset();
    impl_ = std::make_unique<Impl>();
    return nullptr;
  }
  if (op == "diarize" || op == "diarize_ruvudir") {
    return diarize(request, payload);
  }
  if (op == "speaker_db_load") {
    if (impl_->loaded()) {
      fail("model_already_loaded");
    }
    return speaker_db_load(request);
  }
  if (op == "speaker_db_enroll") {
    return speaker_db_enroll(request);
  }
  if (op == "ctc_logits") {
    return ctc_logits(request, payload);
  }
  // `speaker_db_match` needs a loaded speaker database, which no build opens: like any other name it
  // goes to the model operations.
  return run_operation(request, payload);
}

Json Engine::load(const Json& request) {
  auto slot = std::make_unique<Impl>();
  const std::filesystem::path model = require_model_file(request, "model");
  slot->kind = required_string(request, "kind");
  const std::int64_t threads = integer_or(request, "threads", 4);
  if (threads < 0 || threads > 1024) {
    fail("invalid_threads");
  }
  slot->threads = threads == 0 ? static_cast<int>(std::max(1U, std::thread::hardware_concurrency()))
                               : static_cast<int>(threads);
  (void)string_or(request, "gpu_backend", "");  // a preference of the embedding library

  const std::string& kind = slot->kind;
  if (std::find(known_kinds.begin(), known_kinds.end(), kind) == known_kinds.end()) {
    fail("unknown_model_kind");
  }
  // The vision-language kinds run a language model with a vision projector of their own.
  std::filesystem::path mmproj;
  if (kind == "wemm" || kind == "lfm25vl" || kind == "ocr") {
    mmproj = require_model_file(request, "mmproj");
  }
  if (kind == "face") {
    slot->biometric_acknowledged = flag_or(request, "biometric_acknowledged", false);
  }
  std::string backend;
  if (kind == "asr") {
    backend = string_or(request, "backend", "auto");
    if (backend == "auto") {
      backend.clear();
    }
  }
  RecognizerOptions options;
  options.threads = slot->threads;
  if (kind == "asr" || kind == "translation") {
    options.use_gpu = flag_or(request, "use_gpu", true);
    options.flash_attn = integer_or(request, "flash_attn", 1);
    options.gpu_layers = integer_or(request, "gpu_layers", options.use_gpu ? -1 : 0);
  } else if (kind == "llm") {
    options.gpu_layers = integer_or(request, "gpu_layers", -1);
  }

  Json result;
  if (kind == "asr") {
    const ModelFileInfo info = inspect_model_file(model);
    if (backend.empty() && info.format == ModelFormat::gguf && is_ctc_family(info.architecture)) {
      backend = info.architecture;
    }
    if (backend.empty()) {
      if (info.format == ModelFormat::gguf) {
        // GGUF recognisers (the CTC family, the families of other speech libraries) have no
        // library in this build; whisper.cpp reads its own ggml files only.
        fail_backend_not_available(info.architecture == "whisper" ? "whisper-gguf"
                                   : info.architecture.empty() ? "gguf"
                                                               : info.architecture);
      }
      if (info.format == ModelFormat::ggml_whisper) {
        backend = "whisper";
      }
    } else if (backend != "whisper" && !is_ctc_family(backend)) {
      // The families of other speech libraries.
      fail_backend_not_available(backend);
    }
    if (backend == "whisper") {
      slot->recognizer = WhisperRecognizer::open(model, options);
    } else if (info.format == ModelFormat::gguf && is_ctc_family(info.architecture)) {
      // Any CTC family name opens a CTC model file; the result names the file's own family.
      slot->recognizer = CtcRecognizer::open(model, options);
    }
    if (!slot->recognizer) {
      fail("model_load_failed");
    }
    result = {{"backend", slot->recognizer->backend_name()}};
  } else if (kind == "vad") {
    const ModelFileInfo info = inspect_model_file(model);
    if (info.format == ModelFormat::gguf) {
      fail_backend_not_available(info.architecture.empty() ? "gguf" : info.architecture);
    }
    if (info.format == ModelFormat::ggml_silero_vad) {
      slot->detector = VoiceActivityDetector::open(model, slot->threads);
    }
    if (!slot->detector) {
      fail("model_load_failed");
    }
    result = {{"dimension", 0}};
  } else if (kind == "llm" || kind == "translation") {
    // Translation is generation with a prompt of the engine's own, so any llama.cpp model serves it.
    slot->language = LanguageModel::open(model, options.gpu_layers, slot->threads);
    if (!slot->language) {
      fail("model_load_failed");
    }
    result = kind == "llm" ? Json{{"dimension", 0}} : Json{{"backend", "llama.cpp"}};
  } else if (kind == "dense" || kind == "reranker") {
    slot->embedder = TextEmbedder::open(model, slot->threads,
                                        kind == "dense" ? TextEmbedder::Role::dense : TextEmbedder::Role::reranker);
    if (!slot->embedder) {
      fail("model_load_failed");
    }
    result = {{"dimension", 0}};
  } else if (kind == "lfm25vl" || kind == "ocr") {
    slot->vision = VisionModel::open(model, mmproj, slot->threads);
    if (!slot->vision) {
      fail("model_load_failed");
    }
    result = {{"dimension", 0}};
  } else {
    fail_backend_not_available(kind);
  }
  impl_ = std::move(slot);
  return result;
}

Json Engine::ctc_logits(const Json& request, Payload& payload) {
  if (!impl_->recognizer || impl_->kind != "asr") {
    fail("ctc_model_not_loaded");
  }
  const std::vector<float> samples = request_pcm(request, payload);
  std::optional<CtcLogits> logits = impl_->recognizer->ctc_logits(samples);
  if (!logits || logits->frames < 1 || logits->vocab < 1 ||
      logits->values.size() != static_cast<std::size_t>(logits->frames * logits->vocab)) {
    fail("ctc_logits_failed");
  }
  const std::int64_t bytes = logits->frames * logits->vocab * 4;
  if (bytes > max_reply_payload_bytes) {
    fail("invalid_f32_frame_size");
  }
  binary_output_ = std::move(logits->values);
  if (!std::all_of(binary_output_.begin(), binary_output_.end(), [](float v) { return std::isfinite(v); })) {
    fail("nonfinite_logits");
  }
  return {{"blank_id", logits->blank_id},
          {"frame_duration_seconds", logits->frame_duration_seconds},
          {"frames", logits->frames},
          {"logits_f32le_bytes", bytes},
          {"vocab", logits->vocab}};
}

Json Engine::run_operation(const Json& request, Payload& payload) {
  const std::string op = required_string(request, "op");
  Impl& slot = *impl_;
  if (!slot.loaded()) {
    fail("model_not_loaded");
  }
  if (slot.kind == "asr") {
    SpeechRecognizer& recognizer = *slot.recognizer;
    if (op == "transcribe") {
      const std::vector<float> samples = request_pcm(request, payload);
      return recognizer.transcribe(samples, string_or(request, "language", ""));
    }
    if (op == "hotwords") {
      const double boost = number_or(request, "boost", 1.0);
      recognizer.set_hotwords(required_string(request, "text"), boost);
      return 0;
    }
    if (op == "return_logits") {
      recognizer.set_return_logits(required_flag(request, "enabled"));
      return 0;
    }
    if (op == "codec") {
      return recognizer.load_codec(require_model_file(request, "path"));
    }
  }
  // The embedders check the kind themselves, after their arguments; of the embedding kinds this build
  // loads only "dense".
  if (op == "embed_text") {
    const std::string text = required_string(request, "text");
    if (text.empty()) {
      fail("empty_text");
    }
    if (slot.kind != "dense") {
      fail("wrong_model_kind");
    }
    return embedding_result(slot.embedder->embed(text));
  }
  if (op == "embed_image") {
    (void)require_model_file(request, "image");
    (void)string_or(request, "instruction", "");
    fail("wrong_model_kind");
  }
  if (op == "vad" && slot.kind == "vad") {
    const std::vector<float> samples = request_pcm(request, payload);
    VadOptions options;
    options.min_silence = number_or(request, "min_silence", options.min_silence);
    options.min_speech = number_or(request, "min_speech", options.min_speech);
    options.threshold = number_or(request, "threshold", options.threshold);
    Json regions = Json::array();
    for (const auto& [start, end] : slot.detector->detect(samples, options)) {
      regions.push_back({start, end});
    }
    return regions;
  }
  if (op == "rerank" && slot.kind == "reranker") {
    const std::string query = required_string(request, "query");
    const Json& documents = request.at("documents");
    if (!documents.is_array()) {
      (void)documents.get<std::vector<Json>>();  // throws the reader's "type must be array" error
    }
    const auto texts = documents.get<std::vector<std::string>>();
    if (texts.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      fail("too_many_documents");
    }
    if (texts.empty()) {
      return Json::array();
    }
    const std::vector<float> scores = slot.embedder->rerank(query, texts);
    if (scores.size() != texts.size()) {
      fail("rerank_failed");
    }
    return embedding_result(scores);
  }
  if (op == "describe_frames" && slot.kind == "lfm25vl") {
    return slot.vision->describe(request);
  }
  if (op == "ocr" && slot.kind == "ocr") {
    return slot.vision->read_text(request);
  }
  if (op == "translate_text" && slot.kind == "translation") {
    return slot.language->translate(request);
  }
  if (op == "generate" && slot.kind == "llm") {
    return slot.language->generate(request);
  }
  fail("unsupported_operation");
}

}  // namespace tessary
