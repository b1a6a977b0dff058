// The position and size of the platform login windows, sent by the front end.
#pragma once

#include <cstdint>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::desktop::commands {

// The position and size of the Xiaohongshu login window.
struct XiaohongshuLoginBounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
constexpr auto describe_type(std::type_identity<XiaohongshuLoginBounds>) {
  using namespace veltra::core;
  return record<XiaohongshuLoginBounds>("XiaohongshuLoginBounds")
      .fields(required_field("x", &XiaohongshuLoginBounds::x),
              required_field("y", &XiaohongshuLoginBounds::y),
              required_field("width", &XiaohongshuLoginBounds::width),
              required_field("height", &XiaohongshuLoginBounds::height));
}

// The position and size of a web login window.
struct WebLoginBounds {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
constexpr auto describe_type(std::type_identity<WebLoginBounds>) {
  using namespace veltra::core;
  return record<WebLoginBounds>("WebLoginBounds")
      .fields(required_field("x", &WebLoginBounds::x),
              required_field("y", &WebLoginBounds::y),
              required_field("width", &WebLoginBounds::width),
              required_field("height", &WebLoginBounds::height));
}

}  // namespace veltra::desktop::commands
