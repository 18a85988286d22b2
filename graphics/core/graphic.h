// The picture base class: one picture of one of the four kinds.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/core/limits.h"
#include "graphics/core/rect.h"

namespace velmora::graphics {

class TBitmap;

// Loading, conversion into a bitmap and stretched drawing are each kind's own.
class TGraphic {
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
  // Draws the picture stretched into rect on dest: what TCanvas::StretchDraw gives.
  virtual void StretchDrawOn(TBitmap& dest, const TRect& rect) const = 0;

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
