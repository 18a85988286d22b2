// The picture base class: one picture of one of the four kinds.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/core/limits.h"
#include "graphics/core/rect.h"
#include "graphics/core/row_source.h"

namespace velmora::graphics {

class TBitmap;

// Loading, conversion into a bitmap and the rows that both thumbnails and the stretched
// drawing are made from are each kind's own.
class TGraphic : public RowSource {
 public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Reads the file at path; on failure throws PictureError and leaves the picture as it was
  // or empty.
  virtual void LoadFromFile(const std::string& path) = 0;
  // The same from bytes already in memory (tests and fuzz targets).
  virtual void LoadFromBytes(std::span<const std::uint8_t> bytes) = 0;
  // The picture as a bitmap at its own size: what TBitmap::Assign(picture) gives.
  virtual void AssignTo(TBitmap& dest) const = 0;
  // The same for a caller that has no more use for the picture (TBitmap::Assign of an
  // rvalue): the picture may hand its own pixels over instead of keeping them beside the
  // bitmap, and is left empty. A loaded picture at the pixel budget then costs one picture's
  // memory, not two.
  virtual void MoveTo(TBitmap& dest) { AssignTo(dest); }
  // Draws the picture stretched into rect on dest, what TCanvas::StretchDraw gives: the sink
  // of the picture's plan fed by its rows (defined with the drawing rules).
  void StretchDrawOn(TBitmap& dest, const TRect& rect) const;

  // The limits this picture reads, decodes and converts within; the defaults until set.
  void SetReadLimits(const ReadLimits& limits) { readLimits_ = limits; }
  const ReadLimits& Limits() const { return readLimits_; }

 protected:
  TGraphic() = default;
  TGraphic(const TGraphic&) = default;
  TGraphic(TGraphic&&) noexcept = default;
  // Assignment replaces the picture and keeps the limits that the object's owner set: a
  // picture read with small limits stays within them when it is assigned a new one.
  TGraphic& operator=(const TGraphic&) { return *this; }
  TGraphic& operator=(TGraphic&&) noexcept { return *this; }

 private:
  ReadLimits readLimits_;
};

}  // namespace velmora::graphics
