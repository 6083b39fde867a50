// The 47310's screen: graticule, the displayed traces in their colours, and the status
// and scale lines, as an indexed-colour picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"
#include "trace.h"

namespace gpibsim::detail {

class ScreenRenderer {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // What is on screen: the traces of CHAN1..4 then RESP1..4 (null or empty: not shown).
  struct Content {
    const Settings* settings = nullptr;
    std::array<const Trace*, 8> traces{};
    std::string model;
  };

  // The screen as a GIF file; empty when encoding failed.
  static std::string render_gif(const Content& content);

  // The picture itself, for whoever wants pixels (palette index per pixel, row by row).
  static std::vector<std::uint8_t> render(const Content& content);

 private:
  class Canvas;
  static void draw_graticule(Canvas& canvas);
  static void draw_trace(Canvas& canvas, const Trace& trace, bool fold, std::uint8_t colour);
  static void draw_annotations(Canvas& canvas, const Content& content);
};

}  // namespace gpibsim::detail
