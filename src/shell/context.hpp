#pragma once
// The application context: everything fixed at build time that the window layer starts from.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/embed/assets.hpp"

namespace shell {

struct WindowConfig {
  std::string_view label;
  std::string_view start_page;  // among the embedded assets
  std::string_view title;
  int width, height;          // content area, logical pixels
  int min_width, min_height;  // no maximum
};

struct ApplicationContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view package_name;
  std::string_view description;
  std::string_view author;
  WindowConfig main_window;
  std::span<const assets::Asset> assets;
  // The window icon: icon_size × icon_size RGBA pixels, rows top to bottom.
  int icon_size;
  std::vector<uint8_t> icon_rgba;
};

ApplicationContext build_application_context();

// The scheme the window's page is served from, and the page's address.
inline constexpr std::string_view kScheme = "zarvi";
inline constexpr std::string_view kOrigin = "zarvi://localhost/";

}  // namespace shell
