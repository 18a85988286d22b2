#include "compare/thumbnail_references.h"

#include <algorithm>

namespace velmora::compare {

namespace {

// The index of size in sizes, added when missing.
std::size_t IndexOf(std::vector<ReferenceSize>& sizes, ReferenceSize size) {
  const auto found = std::find(sizes.begin(), sizes.end(), size);
  if (found != sizes.end()) return static_cast<std::size_t>(found - sizes.begin());
  sizes.push_back(size);
  return sizes.size() - 1;
}

ReferenceResampler::Layout WithoutAlpha(ReferenceResampler::Layout layout) {
  switch (layout) {
    case ReferenceResampler::Layout::Bgra: return ReferenceResampler::Layout::Bgrx;
    case ReferenceResampler::Layout::Rgba: return ReferenceResampler::Layout::Rgbx;
    default: return layout;
  }
}

bool AnyAlphaBelowOpaque(const std::uint8_t* pixels, int width) {
  std::uint8_t all = 255;
  for (std::size_t i = 3; i < static_cast<std::size_t>(width) * 4; i += 4) all &= pixels[i];
  return all != 255;
}

bool AnyBitSet(std::span<const std::uint8_t> mask, int width) {
  const auto fullBytes = static_cast<std::size_t>(width) / 8;
  for (std::size_t i = 0; i < fullBytes; ++i) {
    if (mask[i]) return true;
  }
  const int rest = width % 8;
  return rest && (mask[fullBytes] >> (8 - rest)) != 0;
}

}  // namespace

ThumbnailReferences::ThumbnailReferences(int width, int height, std::span<const ReferenceRequest> requests)
    : width_(width) {
  std::vector<ReferenceSize> alphaSizes, colorSizes;
  for (const ReferenceRequest& r : requests) {
    const bool alpha = r.flattening.UsesAlpha();
    slots_.push_back(Slot{alpha, IndexOf(alpha ? alphaSizes : colorSizes, r.size), r.flattening});
  }
  if (!alphaSizes.empty()) withAlpha_ = std::make_unique<ReferenceResampler>(width, height, alphaSizes);
  if (!colorSizes.empty()) colorsOnly_ = std::make_unique<ReferenceResampler>(width, height, colorSizes, false);
}

void ThumbnailReferences::AddRow(int y, const std::uint8_t* pixels, Layout layout) {
  const bool alpha = layout == Layout::Bgra || layout == Layout::Rgba;
  if (alpha && !transparent_) transparent_ = AnyAlphaBelowOpaque(pixels, width_);
  if (withAlpha_) withAlpha_->AddRow(y, pixels, layout);
  if (colorsOnly_) colorsOnly_->AddRow(y, pixels, WithoutAlpha(layout));
}

void ThumbnailReferences::AddMaskedRow(int y, const std::uint8_t* pixels, int bytesPerPixel,
                                       std::span<const std::uint8_t> mask) {
  if (!transparent_) transparent_ = AnyBitSet(mask, width_);
  if (withAlpha_) withAlpha_->AddMaskedRow(y, pixels, bytesPerPixel, mask);
  if (colorsOnly_) colorsOnly_->AddRow(y, pixels, bytesPerPixel == 4 ? Layout::Bgrx : Layout::Bgr);
}

bool ThumbnailReferences::SameReference(std::size_t first, std::size_t second) const {
  const Slot& a = slots_.at(first);
  const Slot& b = slots_.at(second);
  return a.withAlpha == b.withAlpha && a.index == b.index && a.flattening == b.flattening;
}

RgbImage ThumbnailReferences::Reference(std::size_t index) const {
  const Slot& slot = slots_.at(index);
  const ReferenceResampler& resampler = slot.withAlpha ? *withAlpha_ : *colorsOnly_;
  return Flatten(resampler.Image(slot.index), slot.flattening);
}

}  // namespace velmora::compare
