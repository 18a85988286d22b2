// Stretched drawing by picking: each pixel of the destination rectangle takes one pixel of the
// window, column floor(x * W / TW) and row floor(y * H / TH); shrinking drops whole rows and
// columns, enlarging repeats them. What the picked pixel does is the rule's.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/draw/stretch_sink.h"

namespace velmora::graphics {

// Kept on purpose: docs/behaviour.md#bmp-fourth-byte
// Colour on colour: the picked colour replaces the pixel; a fourth byte is not alpha.
struct CopyColor {
  static constexpr bool kReadsDestination = false;
  static void Put(const std::uint8_t* p, std::uint8_t* q) {
    q[0] = p[0];
    q[1] = p[1];
    q[2] = p[2];
  }
};

// The picked colour mixed into what the bitmap holds by its alpha: 0 leaves the bitmap, 255
// replaces it.
struct MixOverDestination {
  static constexpr bool kReadsDestination = true;
  static std::uint8_t Mix(unsigned color, unsigned alpha, unsigned under) {
    return static_cast<std::uint8_t>((color * alpha + under * (255u - alpha) + 127u) / 255u);
  }
  static void Put(const std::uint8_t* p, std::uint8_t* q) {
    q[0] = Mix(p[0], p[3], q[0]);
    q[1] = Mix(p[1], p[3], q[1]);
    q[2] = Mix(p[2], p[3], q[2]);
  }
};

template <class Rule>
class PickSink : public StretchSink {
 public:
  PickSink(const StretchPlan& plan, const RowShape& shape, TBitmap dest);

  bool Wants(int y) const override;
  int LastWantedRow() const override;
  void Take(const PictureRow& row) override;

 private:
  template <int kSrcBytes, int kDstBytes>
  void PickRow(const std::uint8_t* in, std::uint8_t* out) const;

  int sourceBytes_;           // of a row's pixels: 3 or 4
  std::vector<int> columns_;  // the window's column picked by each clipped destination column
  std::vector<int> rows_;     // the window's row picked by each clipped destination row
  // Whether each row up to the last picked is picked: asked of every row, by a sweep of many
  // sinks, where a search of rows_ mispredicts a branch at every step.
  std::vector<bool> picked_;
};

extern template class PickSink<CopyColor>;
extern template class PickSink<MixOverDestination>;

}  // namespace velmora::graphics
