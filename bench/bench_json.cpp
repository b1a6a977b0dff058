// JSON engine throughput on a transcript-shaped document of 10,000 segments: typed reading and
// writing of records against nlohmann::json's parse and dump of the same bytes. Prints MB/s.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"

namespace bench {

using namespace veltra::base;

struct Word {
  std::string word;
  double start = 0;
  double end = 0;
  std::optional<float> confidence;
};
constexpr auto describe_type(std::type_identity<Word>) {
  return record<Word>("WordTimestamp")
      .fields(required_field("word", &Word::word).alias("text"), required_field("start", &Word::start),
              required_field("end", &Word::end), optional_field("confidence", &Word::confidence).alias("probability"));
}

struct Segment {
  std::optional<std::int32_t> speaker_id;
  double start = 0;
  double end = 0;
  std::string text;
  std::vector<Word> words;
};
constexpr auto describe_type(std::type_identity<Segment>) {
  return record<Segment>("Segment").fields(
      optional_field("speakerId", &Segment::speaker_id), required_field("start", &Segment::start),
      required_field("end", &Segment::end), required_field("text", &Segment::text),
      defaulted_field("words", &Segment::words));
}

struct Span {
  double start = 0;
  double end = 0;
  std::string language;
};
constexpr auto describe_type(std::type_identity<Span>) {
  return record<Span>("LanguageSpan")
      .fields(required_field("start", &Span::start), required_field("end", &Span::end),
              required_field("language", &Span::language));
}

struct Speaker {
  std::string name;
  std::optional<std::string> sample;
};
constexpr auto describe_type(std::type_identity<Speaker>) {
  return record<Speaker>("Speaker").fields(required_field("name", &Speaker::name),
                                           optional_field("sample", &Speaker::sample));
}

struct Transcript {
  std::vector<Span> language_spans;
  double processing_time_sec = 0;
  std::vector<Segment> segments;
  std::vector<Span> vad_segments;
  std::vector<Speaker> speakers;
  std::string srt;
  std::string last_updated;
};
constexpr auto describe_type(std::type_identity<Transcript>) {
  return record<Transcript>("Transcript").fields(
      defaulted_field("languageSpans", &Transcript::language_spans).write(WriteRule::omit_if_empty),
      required_field("processingTimeSec", &Transcript::processing_time_sec),
      required_field("segments", &Transcript::segments), required_field("vadSegments", &Transcript::vad_segments),
      required_field("speakers", &Transcript::speakers), required_field("srt", &Transcript::srt),
      required_field("lastUpdated", &Transcript::last_updated));
}

Transcript make_transcript(int segment_count) {
  static const char* const english[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "again", "today"};
  static const char* const chinese[] = {"我们", "今天", "讨论", "一下", "这个", "问题", "然后", "开始", "\"引号\"", "结束"};
  Transcript t;
  t.processing_time_sec = 123.456;
  t.language_spans = {{0.0, 1800.5, "en"}, {1800.5, 3600.25, "zh"}};
  t.speakers = {{"Alice", "samples/a.wav"}, {"Bob", std::nullopt}};
  t.last_updated = "2025-01-01T00:00:00Z";
  double clock = 0.0;
  for (int s = 0; s < segment_count; ++s) {
    Segment segment;
    segment.speaker_id = s % 3 == 0 ? std::nullopt : std::optional<std::int32_t>(s % 2);
    segment.start = clock;
    const bool zh = s % 2 == 1;
    for (int w = 0; w < 10; ++w) {
      Word word;
      word.word = zh ? chinese[(s + w) % 10] : english[(s * 7 + w) % 10];
      word.start = clock;
      clock += 0.31 + 0.01 * ((s + w) % 7);
      word.end = clock;
      word.confidence = 0.5f + 0.05f * static_cast<float>((s + w) % 10);
      segment.text += (w > 0 && !zh ? " " : "") + word.word;
      segment.words.push_back(std::move(word));
    }
    segment.end = clock;
    t.vad_segments.push_back({segment.start, segment.end, ""});
    t.segments.push_back(std::move(segment));
  }
  t.srt = "1\n00:00:00,000 --> 00:00:03,100\nthe quick brown fox\n";
  return t;
}

// Runs `work` until at least half a second has passed (and at least three times); returns MB/s of
// `bytes` per run, from the fastest run.
template <class F>
double megabytes_per_second(std::size_t bytes, F&& work) {
  using clock = std::chrono::steady_clock;
  double best = 1e300;
  const auto begin = clock::now();
  for (int runs = 0; runs < 3 || clock::now() - begin < std::chrono::milliseconds(500); ++runs) {
    const auto start = clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(clock::now() - start).count());
  }
  return static_cast<double>(bytes) / 1e6 / best;
}

}  // namespace bench

int main() {
  using namespace bench;
  const Transcript transcript = make_transcript(10000);
  const std::string text = write_json(transcript);
  const nlohmann::json parsed = nlohmann::json::parse(text);
  const std::string dumped = parsed.dump();

  std::size_t sink = 0;
  const double read_typed = megabytes_per_second(text.size(), [&] {
    auto result = read_record_from_text<Transcript>(text);
    if (!result) {
      std::fprintf(stderr, "read failed: %s\n", result.error().text().c_str());
      std::exit(1);
    }
    sink += result->segments.size();
  });
  const double read_value = megabytes_per_second(text.size(), [&] { sink += parse_json_value(text)->size(); });
  const double read_nlohmann = megabytes_per_second(text.size(), [&] { sink += nlohmann::json::parse(text).size(); });
  const double write_typed = megabytes_per_second(text.size(), [&] { sink += write_json(transcript).size(); });
  const double write_value = megabytes_per_second(text.size(), [&] { sink += write_json_value(parsed).size(); });
  const double write_nlohmann = megabytes_per_second(dumped.size(), [&] { sink += parsed.dump().size(); });

  fmt::print("document: {} segments, {:.2f} MB ({} bytes)\n", transcript.segments.size(),
             static_cast<double>(text.size()) / 1e6, text.size());
  fmt::print("read   records (read_record_from_text)  {:8.1f} MB/s\n", read_typed);
  fmt::print("read   generic (parse_json_value)       {:8.1f} MB/s\n", read_value);
  fmt::print("read   nlohmann::json::parse            {:8.1f} MB/s\n", read_nlohmann);
  fmt::print("write  records (write_json)             {:8.1f} MB/s\n", write_typed);
  fmt::print("write  generic (write_json_value)       {:8.1f} MB/s\n", write_value);
  fmt::print("write  nlohmann::json::dump             {:8.1f} MB/s\n", write_nlohmann);
  return sink == 0 ? 1 : 0;
}
