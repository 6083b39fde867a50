/*
 * Draws the instrument screen into a palette-indexed pixel buffer and encodes it as a GIF. render
 * fills a Canvas in a fixed order: graticule, then each present trace in its own colour, then the
 * status bar and scale line, so later layers overwrite earlier pixels. Canvas clips every write to
 * the screen. The plot area starts 40 pixels in from the top-left and spans 560 by 400 pixels.
 * Each trace's display range is scaled onto this area, and in eye mode samples are folded modulo
 * the horizontal range.
 */
#include "screen_renderer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bitmap_font.h"
#include "gif_encoder.h"

namespace gpibsim::detail {
namespace {

// Palette: background, graticule, frame, text, status bar, four channel and four
// response colours; padded to 16 entries for a 4-bit GIF.
enum Colour : std::uint8_t {
  // Enumerator values index kPalette, and trace i is drawn in kChannel1 + i, so the eight trace
  // colours must stay consecutive: CHAN1..4 then RESP1..4 (kChannel1 + 4 is kResponse1).
  kBackground, kGrid, kFrame, kText, kBar, kChannel1, kChannel2, kChannel3, kChannel4,
  kResponse1, kResponse2, kResponse3, kResponse4,
};
constexpr std::array<Rgb, 16> kPalette{{
    {0, 0, 0},       {60, 60, 60},    {150, 150, 150}, {255, 255, 255},
    {0, 40, 110},    {255, 220, 0},   {0, 220, 80},    {255, 80, 255},
    {255, 70, 60},   {0, 220, 255},   {255, 150, 0},   {120, 150, 255},
    {255, 170, 200}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
}};

// The graticule: ten divisions across, eight down.
constexpr int kPlotLeft = 40;
constexpr int kPlotTop = 40;
constexpr int kDivX = 56;
constexpr int kDivY = 50;
// 560 by 400 pixels: ten divisions of 56 across and eight of 50 down.
constexpr int kPlotWidth = 10 * kDivX;
constexpr int kPlotHeight = 8 * kDivY;
constexpr int kTextScale = 2;

std::string engineering(double value, std::string_view unit) {
  struct Prefix {
    double factor;
    const char* name;
  };
  constexpr Prefix kPrefixes[] = {{1e-15, "f"}, {1e-12, "p"}, {1e-9, "n"}, {1e-6, "u"},
                                  {1e-3, "m"},  {1.0, ""},    {1e3, "k"}};
  // Picks the largest prefix that the magnitude reaches: 2.5e-10 with "s" prints "250 ps". A
  // magnitude below 1 f, or NaN, matches no prefix and prints unscaled, and anything of 1e3 or
  // more uses k, so 5e6 V prints "5e+03 kV".
  const double magnitude = std::fabs(value);
  const Prefix* chosen = &kPrefixes[5];
  for (const auto& p : kPrefixes) {
    // The 0.9995 margin lets a value just under a boundary, such as 0.9996e-9, take the higher
    // prefix and print "1 n" rather than "1e+03 p".
    if (magnitude >= p.factor * 0.9995) chosen = &p;
  }
  if (magnitude == 0) chosen = &kPrefixes[5];
  return fmt::format("{:.3g} {}{}", value / chosen->factor, chosen->name, unit);
}

}  // namespace

class ScreenRenderer::Canvas {
 public:
  // Every pixel starts as palette index 0, the background.
  Canvas() : pixels_(static_cast<std::size_t>(kWidth * kHeight), kBackground) {}
  void set(int x, int y, std::uint8_t c) {
    // Writes outside the 640 by 480 screen are dropped, so callers may draw partly off-screen.
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
      pixels_[static_cast<std::size_t>(y * kWidth + x)] = c;
    }
  }
  void fill(int x, int y, int w, int h, std::uint8_t c) {
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) set(i, j, c);
    }
  }
  // Both ends are inclusive; draw_trace uses this to join a sample to the one before it.
  void vertical(int x, int y0, int y1, std::uint8_t c) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) set(x, y, c);
  }
  // Returns the x just past the text.
  int text(int x, int y, std::string_view s, std::uint8_t c) {
    for (char ch : s) {
      const auto rows = BitmapFont::glyph(ch);
      for (int r = 0; r < BitmapFont::kHeight; ++r) {
        for (int col = 0; col < BitmapFont::kWidth; ++col) {
          // Column col tests bit 0x10 >> col, so the leftmost column is bit 0x10, and each set bit
          // becomes a kTextScale-square block.
          if (rows[static_cast<std::size_t>(r)] & (0x10 >> col)) {
            fill(x + col * kTextScale, y + r * kTextScale, kTextScale, kTextScale, c);
          }
        }
      }
      // The advance is the glyph width plus one blank column, times the scale.
      x += (BitmapFont::kWidth + 1) * kTextScale;
    }
    return x;
  }
  // Moves the buffer out, so a Canvas yields its pixels once.
  std::vector<std::uint8_t> take() { return std::move(pixels_); }

 private:
  std::vector<std::uint8_t> pixels_;
};

void ScreenRenderer::draw_graticule(Canvas& canvas) {
  for (int i = 0; i <= 10; ++i) {
    const int x = kPlotLeft + i * kDivX;
    // The outer and centre lines use the frame colour; the centre line is solid and the others are
    // dotted every second pixel.
    for (int y = kPlotTop; y <= kPlotTop + kPlotHeight; y += (i == 5 ? 1 : 2)) {
      canvas.set(x, y, i == 0 || i == 10 || i == 5 ? kFrame : kGrid);
    }
  }
  for (int j = 0; j <= 8; ++j) {
    const int y = kPlotTop + j * kDivY;
    for (int x = kPlotLeft; x <= kPlotLeft + kPlotWidth; x += (j == 4 ? 1 : 2)) {
      canvas.set(x, y, j == 0 || j == 8 || j == 4 ? kFrame : kGrid);
    }
  }
  // Minor ticks on the centre lines, five per division.
  for (int x = kPlotLeft; x <= kPlotLeft + kPlotWidth; x += kDivX / 5) {
    canvas.vertical(x, kPlotTop + 4 * kDivY - 3, kPlotTop + 4 * kDivY + 3, kFrame);
  }
  // The step is 10 pixels; each tick is 7 pixels wide, centred on x = 320.
  for (int y = kPlotTop; y <= kPlotTop + kPlotHeight; y += kDivY / 5) {
    canvas.fill(kPlotLeft + 5 * kDivX - 3, y, 7, 1, kFrame);
  }
}

// Each sample becomes a pixel; neighbours in the same or the next column are joined so
// that edges show as lines. Eye records are folded onto the screen window.
void ScreenRenderer::draw_trace(Canvas& canvas, const Trace& trace, bool fold, std::uint8_t colour) {
  // A trace is skipped when empty or when either display range is zero or negative, which also
  // avoids dividing by zero below.
  if (trace.empty() || trace.x_display_range <= 0 || trace.y_display_range <= 0) return;
  const double x_scale = kPlotWidth / trace.x_display_range;
  const double y_scale = kPlotHeight / trace.y_display_range;
  int px = -1;
  int py = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    double rel = trace.time(i) - trace.x_display_origin;
    // Folding brings rel into [0, range): with a range of 400 ps, a rel of 900 ps becomes 900 - 2
    // * 400 = 100 ps.
    if (fold) rel -= std::floor(rel / trace.x_display_range) * trace.x_display_range;
    // rel equal to the range is kept and lands on the right edge at x = 600; px = -1 breaks the
    // line so the next sample starts fresh.
    if (rel < 0 || rel > trace.x_display_range) {
      px = -1;
      continue;
    }
    const int x = kPlotLeft + static_cast<int>(rel * x_scale);
    const double up = (trace.value(i) - trace.y_display_origin) * y_scale;
    // Values above or below the window are pinned to the top or bottom edge rather than dropped.
    const int y = kPlotTop + kPlotHeight - static_cast<int>(std::clamp(up, 0.0, double{kPlotHeight}));
    // A sample joins the previous one only in the same or the next column, so a fold wrapping back
    // to the left edge draws no line across the screen.
    if (px >= 0 && (x == px || x == px + 1)) {
      canvas.vertical(x, py, y, colour);
    } else {
      canvas.set(x, y, colour);
    }
    px = x;
    py = y;
  }
}

void ScreenRenderer::draw_annotations(Canvas& canvas, const Content& content) {
  const Settings& s = *content.settings;
  // The status bar is 24 pixels high across the full width, with the text drawn at (8, 5).
  canvas.fill(0, 0, kWidth, 24, kBar);
  const char* mode_name = s.mode == Mode::kOscilloscope ? "OSC"
                          : s.mode == Mode::kEye        ? "EYE"
                                                        : "TDR";
  const auto status = fmt::format("{} {}  {}/div  pos {}  {}", content.model, mode_name,
                                  engineering(s.time_scale, "s"),
                                  engineering(s.time_position, "s"),
                                  s.running ? "RUN" : "STOP");
  canvas.text(8, 5, status, kText);

  int x = 8;
  const int y = kPlotTop + kPlotHeight + 14;
  // Channel labels and then response labels run along one line at y = 454, each starting where the
  // last ended; a label appears for every non-empty trace, whatever its display flag.
  for (std::size_t i = 0; i < 4; ++i) {
    if (!content.traces[i] || content.traces[i]->empty()) continue;
    x = canvas.text(x, y, fmt::format("{}:{}/div ", i + 1, engineering(s.channels[i].scale, "V")),
                    static_cast<std::uint8_t>(kChannel1 + i));
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (!content.traces[4 + i] || content.traces[4 + i]->empty()) continue;
    x = canvas.text(x, y, fmt::format("R{}:{}/div ", i + 1, engineering(s.responses[i].scale, "V")),
                    static_cast<std::uint8_t>(kResponse1 + i));
  }
  // Placed 200 pixels left of the plot's right edge and 15 above the plot.
  if (s.mask_test) canvas.text(kPlotLeft + kPlotWidth - 200, kPlotTop - 15, "MASK TEST", kText);
  if (s.histogram) canvas.text(kPlotLeft, kPlotTop - 15, "HISTOGRAM", kText);
}

std::vector<std::uint8_t> ScreenRenderer::render(const Content& content) {
  Canvas canvas;
  draw_graticule(canvas);
  // Only eye mode folds the samples onto the screen window.
  const bool fold = content.settings->mode == Mode::kEye;
  for (std::size_t i = 0; i < content.traces.size(); ++i) {
    if (content.traces[i]) {
      draw_trace(canvas, *content.traces[i], fold, static_cast<std::uint8_t>(kChannel1 + i));
    }
  }
  draw_annotations(canvas, content);
  return canvas.take();
}

std::string ScreenRenderer::render_gif(const Content& content) {
  const auto pixels = render(content);
  // A failed encode yields an empty string.
  return GifEncoder::encode(kWidth, kHeight, pixels, kPalette).value_or(std::string{});
}

}  // namespace gpibsim::detail
