// The GIF picture: every frame decoded at loading; drawn and converted by its first frame.
//
// Frames are kept at their own size, as the file gives them, and put on the logical
// screen only when the picture is converted or drawn: a huge screen with one small frame
// costs no more memory than the frame until a bitmap of the screen is asked for. A frame
// that reaches past the screen keeps all its pixels; the part outside is clipped away when
// it is drawn, and the part inside keeps its place on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bitmap.h"

namespace velmora::graphics {

// Index storage that a resize leaves uninitialised: the decoder writes every byte.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using IndexBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

struct GifFrame {
  // The image descriptor's rectangle on the logical screen, not clipped.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  bool hasLocalColorTable = false;
  std::vector<TRgb> localColorTable;
  // Only an index that names an entry of the frame's colour table is kept: one outside it
  // can match no pixel, since every pixel's index names an entry.
  std::optional<std::uint8_t> transparentIndex;
  int disposal = 0;  // the graphic control block's disposal method, 0 without one
  int delayCs = 0;   // hundredths of a second
  // width x height indices, rows top-down, an interlaced frame's rows already in place.
  IndexBuffer indices;
  // Pixels the data reached, counted in the order the file stores them. Image data that
  // ends early leaves the rest of the frame uncovered: those pixels are drawn like
  // transparent ones, so what lies under the frame shows there.
  std::size_t decodedPixels = 0;

  bool Complete() const { return decodedPixels >= indices.size(); }
  // How many pixels of row y, from the left, the data reached.
  int CoveredWidth(int y) const;
  std::span<const std::uint8_t> Row(int y) const {
    return std::span<const std::uint8_t>(indices).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                                          static_cast<std::size_t>(width));
  }
};

// Everything a GIF file gives the picture.
struct GifContents {
  int width = 0, height = 0;  // the logical screen
  bool hasGlobalColorTable = false;
  std::vector<TRgb> globalColorTable;
  int backgroundIndex = 0;
  std::vector<GifFrame> frames;  // frames of zero width or height are passed over
  std::string comment;           // every comment block, joined
  std::optional<int> loopCount;  // from a looping application block

  const std::vector<TRgb>& ColorTable(const GifFrame& frame) const {
    return frame.hasLocalColorTable ? frame.localColorTable : globalColorTable;
  }
  // The global table's background entry; black without a global table or when the index
  // lies outside it.
  TRgb BackgroundColor() const;
};

class TGIFImage : public TGraphic {
 public:
  int Width() const override { return gif_.width; }
  int Height() const override { return gif_.height; }
  void LoadFromFile(const std::string& path) override;
  void LoadFromBytes(std::span<const std::uint8_t> bytes) override;
  // The first frame on the logical screen, 24 bits per pixel, over the background colour.
  void AssignTo(TBitmap& dest) const override;
  // The first frame's rectangle on the screen, scaled into rect; see gif_image.cpp.
  void StretchDrawOn(TBitmap& dest, const TRect& rect) const override;

  const GifContents& Contents() const { return gif_; }

 private:
  GifContents gif_;
};

}  // namespace velmora::graphics
