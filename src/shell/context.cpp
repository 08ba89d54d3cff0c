/*
 * Builds the record of fixed names and sizes that the window layer starts from, and paints the
 * window icon in code. build_application_context first fills the record with an empty pixel
 * buffer, then hands its own icon_size to draw_icon, so the size and the buffer always agree. The
 * returned record owns the pixels.
 */
#include "shell/context.hpp"

#include <algorithm>
#include <cmath>

#include "config/version.hpp"

namespace shell {
namespace {

// A rounded pink tile with a white "Z".
std::vector<uint8_t> draw_icon(int n) {
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
  const double radius = n * 0.22;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Clamping the pixel centre to the inner square gives the nearest point from which the
      // rounded edge is measured. For n = 32 the radius is 7.04: pixel (0,0) lies 9.25 away and
      // stays transparent, while (16,0) lies 6.54 away and is opaque.
      double cx = std::clamp(x + 0.5, radius, n - radius);
      double cy = std::clamp(y + 0.5, radius, n - radius);
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      double alpha = std::clamp(radius - d + 0.5, 0.0, 1.0);
      if (alpha <= 0) continue;
      double t = (x + y) / (2.0 * n);
      uint8_t r = 0xff, g = static_cast<uint8_t>(0x5d + t * (0x7a - 0x5d)),
              b = static_cast<uint8_t>(0x8f + t * (0xa3 - 0x8f));
      // For n = 32 the bars are 3 pixels thick, on rows 9 to 11 and 20 to 22, from column 9 up to
      // 22.
      int top = n * 9 / 32, bottom = n * 20 / 32, bar = std::max(2, n * 3 / 32);
      int left = n * 9 / 32, right = n * 23 / 32;
      bool in_bars = x >= left && x < right &&
                     ((y >= top && y < top + bar) || (y >= bottom && y < bottom + bar));
      // The diagonal from the top bar's right end to the bottom bar's left end.
      double span = (bottom - (top + bar));
      // Runs from 0 just below the top bar towards 1 at the bottom bar; the fallback to 1 avoids
      // dividing by zero at tiny sizes.
      double along = (y - (top + bar)) / (span > 0 ? span : 1);
      double dx = right - bar - along * (right - left - bar);
      bool in_diag = y >= top + bar && y < bottom && x >= dx - bar * 0.8 && x < dx + bar * 0.8;
      if (in_bars || in_diag) r = g = b = 0xff;
      uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = static_cast<uint8_t>(alpha * 255);
    }
  }
  return px;
}

}  // namespace

ApplicationContext build_application_context() {
  ApplicationContext c{
      .product_name = "Zarvi Launcher",
      .version = config::kVersion,
      .identifier = "net.zarvi.launcher",
      .package_name = "zarvi-launcher",
      .description = "Zarvi Minecraft Launcher",
      .author = "Zarvi",
      .main_window = {.label = "main",
                      .start_page = "index.html",
                      .title = "Zarvi Launcher",
                      .width = 1200,
                      .height = 760,
                      .min_width = 960,
                      .min_height = 600},
      .assets = assets::embedded(),
      .icon_size = 32,
      .icon_rgba = {},
  };
  c.icon_rgba = draw_icon(c.icon_size);
  return c;
}

}  // namespace shell
