// libFuzzer target for the JSON reading engine: arbitrary bytes read as JSON text into records of
// every kind the engine supports, and parsed into generic values. Built by scripts/fuzz with clang,
// AddressSanitizer (leaks included) and UBSan.
//
// Beyond "no crash, no leak": every read either succeeds or reports a positioned error, and whatever
// reads is written, read back (from text and from a parsed value) and written again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/test_support/json_test_records.hpp"
#include "veltra/base/json/record.hpp"

namespace {

using namespace veltra::base;
using namespace veltra::base::test_records;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

template <class T>
void check_record(std::string_view text) {
  T first{};
  JsonReadError error;
  if (!read_json_text_into(text, first, error)) {
    if (error.message.empty() || error.line == 0) fail("text error without message or position", error.message);
    return;
  }
  const std::string written = write_json(first);
  T second{};
  if (!read_json_text_into(written, second, error)) fail("written record does not read back", written);
  if (write_json(second) != written) fail("record changed on a second round", written);
  nlohmann::json value;
  if (!parse_json_value_into(written, value, error)) fail("written record does not parse", written);
  T third{};
  if (!read_json_value_into(value, third, error)) fail("written record does not read as a value", error.message);
  if (write_json(third) != written) fail("record read from a value differs", written);
}

void check_value(std::string_view text) {
  nlohmann::json value;
  JsonReadError error;
  if (!parse_json_value_into(text, value, error)) return;
  const std::string written = write_json_value(value);
  nlohmann::json again;
  if (!parse_json_value_into(written, again, error)) fail("written value does not parse", written);
  if (write_json_value(again) != written) fail("value changed on a second round", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_value(text);
  check_record<Pair>(text);
  check_record<AppPreferences>(text);
  check_record<Phrase>(text);
  check_record<Empty>(text);
  check_record<WordTimestamp>(text);
  check_record<Defaults>(text);
  check_record<StrictDefaults>(text);
  check_record<Numbers>(text);
  check_record<Deep>(text);
  check_record<StrictDeep>(text);
  check_record<TreeNode>(text);
  check_record<ExportRequest>(text);
  check_record<WorkerEvent>(text);
  check_record<AnalyticsEvent>(text);
  check_record<std::vector<Pair>>(text);
  check_record<std::map<std::string, Numbers>>(text);
  return 0;
}
