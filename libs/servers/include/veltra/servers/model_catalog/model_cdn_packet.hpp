// The byte payload that `fetch_model_cdn_range` returns: one range of a model file from the model CDN.
// It is a plain array of bytes, not a record; the front end knows it under its own name,
// `ModelCdnPacket`, which its codec's type description carries.
//
// Invariants: the bytes are kept as received; as JSON they are an array of 8-bit unsigned integers.
#pragma once

#include <cstdint>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::servers {

struct ModelCdnPacket {
  std::vector<std::uint8_t> bytes;
  bool operator==(const ModelCdnPacket&) const = default;
};

inline constexpr base::AliasDescriptor kModelCdnPacketType{
    .name = "ModelCdnPacket",
    .description = "Binary IPC response; generated bindings describe its byte payload.",
    .location = {__builtin_FILE(), __builtin_LINE()},
};

}  // namespace veltra::servers

namespace veltra::base {

// Reads and writes the packet as its array of bytes.
template <>
struct JsonCodec<servers::ModelCdnPacket> {
  using Bytes = JsonCodec<std::vector<std::uint8_t>>;
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = [] {
      TypeInfo t = json_detail::make_element_type(ValueKind::list, &JsonCodec<std::uint8_t>::type_info);
      t.alias = &servers::kModelCdnPacketType;
      return t;
    }();
    return info;
  }
  static bool read_text(JsonTextReader& r, servers::ModelCdnPacket& out) { return Bytes::read_text(r, out.bytes); }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, servers::ModelCdnPacket& out) {
    return Bytes::read_value(r, v, out.bytes);
  }
  static void write(JsonWriter& w, const servers::ModelCdnPacket& v) { Bytes::write(w, v.bytes); }
};

}  // namespace veltra::base
