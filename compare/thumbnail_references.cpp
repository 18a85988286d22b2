/*
 * Sorts the requested references among up to three resamplers, according to whether the flattening
 * uses the alpha, ignores it or puts the page behind the picture, and feeds the picture's rows to
 * those that exist. The constructor gives each request a slot naming its resampler and the index
 * of its size there, so requests of one size in one resampler share the resampling. AddRow and
 * AddMaskedRow take the rows and note any transparency on the way. Once the last row is in,
 * Reference finds the image through the slot and flattens it.
 */
#include "compare/thumbnail_references.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velmora::compare {

namespace {

// The index of size in sizes, added when missing.
std::size_t IndexOf(std::vector<ReferenceSize>& sizes, ReferenceSize size) {
  // With sizes 100x75 and 50x38 in the list, asking for 50x38 gives 1, while 80x60 is appended and
  // gives 2. Indexes already handed out stay valid, since sizes are only added at the end.
  const auto found = std::find(sizes.begin(), sizes.end(), size);
  if (found != sizes.end()) return static_cast<std::size_t>(found - sizes.begin());
  sizes.push_back(size);
  return sizes.size() - 1;
}

// Renames a layout with alpha to the one of the same byte order whose fourth byte is ignored; the
// other layouts pass through unchanged.
ReferenceResampler::Layout WithoutAlpha(ReferenceResampler::Layout layout) {
  switch (layout) {
    case ReferenceResampler::Layout::Bgra: return ReferenceResampler::Layout::Bgrx;
    case ReferenceResampler::Layout::Rgba: return ReferenceResampler::Layout::Rgbx;
    default: return layout;
  }
}

bool AnyAlphaBelowOpaque(const std::uint8_t* pixels, int width) {
  // The alphas are ANDed together, so the result stays 255 only if every one of them is 255: a
  // single 254 leaves 254. The alpha is the fourth byte in both layouts that carry one, hence the
  // start at 3.
  std::uint8_t all = 255;
  for (std::size_t i = 3; i < static_cast<std::size_t>(width) * 4; i += 4) all &= pixels[i];
  return all != 255;
}

bool AnyBitSet(std::span<const std::uint8_t> mask, int width) {
  const auto fullBytes = static_cast<std::size_t>(width) / 8;
  for (std::size_t i = 0; i < fullBytes; ++i) {
    if (mask[i]) return true;
  }
  // The last, partly used byte is shifted so that padding bits cannot count. At width 10 one full
  // byte is checked, then the shift by 6 leaves the top two bits of the next; at width 8 the rest
  // is 0 and no further byte is read.
  const int rest = width % 8;
  return rest && (mask[fullBytes] >> (8 - rest)) != 0;
}

}  // namespace

ThumbnailReferences::ThumbnailReferences(int width, int height, std::span<const ReferenceRequest> requests)
    : width_(width) {
  std::vector<ReferenceSize> alphaSizes, colorSizes, pageSizes;
  bool pageSet = false;
  for (const ReferenceRequest& r : requests) {
    if (r.flattening.rule == FlattenRule::OnPage) {
      // All page references share one composited row, so they must agree on the colour. The flag
      // is needed because page_ holds a value even before the first such request, and that value
      // could be a real page colour.
      if (pageSet && r.flattening.color != page_) throw std::invalid_argument("references on two pages");
      page_ = r.flattening.color;
      pageSet = true;
      slots_.push_back(Slot{Source::OnPage, IndexOf(pageSizes, r.size), r.flattening});
      continue;
    }
    // The size lists are kept apart, so a slot's index has meaning only together with its source.
    const bool alpha = r.flattening.UsesAlpha();
    slots_.push_back(Slot{alpha ? Source::WithAlpha : Source::ColorsOnly,
                          IndexOf(alpha ? alphaSizes : colorSizes, r.size), r.flattening});
  }
  // Made after the loop, when the size lists are complete; a resampler nobody asked for stays
  // null, and the row methods skip it.
  if (!alphaSizes.empty()) withAlpha_ = std::make_unique<ReferenceResampler>(width, height, alphaSizes);
  if (!colorSizes.empty()) colorsOnly_ = std::make_unique<ReferenceResampler>(width, height, colorSizes, false);
  if (!pageSizes.empty()) {
    onPage_ = std::make_unique<ReferenceResampler>(width, height, pageSizes, false);
    composited_.resize(static_cast<std::size_t>(width) * 3);
  }
}

void ThumbnailReferences::AddRow(int y, const std::uint8_t* pixels, Layout layout) {
  const bool alpha = layout == Layout::Bgra || layout == Layout::Rgba;
  // Once a transparent pixel has been seen, later rows are not scanned again.
  if (alpha && !transparent_) transparent_ = AnyAlphaBelowOpaque(pixels, width_);
  if (withAlpha_) withAlpha_->AddRow(y, pixels, layout);
  if (colorsOnly_) colorsOnly_->AddRow(y, pixels, WithoutAlpha(layout));
  if (!onPage_) return;
  // Without alpha nothing of the page can show through, so the row goes on as it is.
  if (!alpha) return onPage_->AddRow(y, pixels, layout);
  // Blue, green, red on the page (or red, green, blue), as a viewer mixes them.
  const bool bgr = layout == Layout::Bgra;
  // The page colour is held red first and is reversed here to match a blue-first row, so that
  // index c means the same channel in the pixel and in the page.
  const std::array<std::uint8_t, 3> under = bgr ? std::array{page_[2], page_[1], page_[0]} : page_;
  std::uint8_t* out = composited_.data();
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
    const std::uint8_t* p = pixels + x * 4;
    for (std::size_t c = 0; c < 3; ++c) out[x * 3 + c] = MixOver(p[c], p[3], under[c]);
  }
  if (bgr) return onPage_->AddRow(y, out, Layout::Bgr);
  // Red first: turned to blue first, the one layout of three bytes.
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) std::swap(out[x * 3], out[x * 3 + 2]);
  onPage_->AddRow(y, out, Layout::Bgr);
}

void ThumbnailReferences::AddMaskedRow(int y, const std::uint8_t* pixels, int bytesPerPixel,
                                       std::span<const std::uint8_t> mask) {
  if (!transparent_) transparent_ = AnyBitSet(mask, width_);
  if (withAlpha_) withAlpha_->AddMaskedRow(y, pixels, bytesPerPixel, mask);
  // The mask is left out on purpose: this resampler takes transparent pixels with their own stored
  // colours.
  if (colorsOnly_) colorsOnly_->AddRow(y, pixels, bytesPerPixel == 4 ? Layout::Bgrx : Layout::Bgr);
  if (!onPage_) return;
  // Each pixel its own colour, or the page's where the mask makes it transparent.
  const auto step = static_cast<std::size_t>(bytesPerPixel);
  std::uint8_t* out = composited_.data();
  for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
    // The leftmost pixel is the highest bit of its byte, and a set bit means transparent: pixel 10
    // is found in byte 1, shifted down by 5.
    const bool transparent = (mask[x >> 3] >> (7 - (x & 7))) & 1u;
    const std::uint8_t* p = pixels + x * step;
    out[x * 3 + 0] = transparent ? page_[2] : p[0];
    out[x * 3 + 1] = transparent ? page_[1] : p[1];
    out[x * 3 + 2] = transparent ? page_[0] : p[2];
  }
  onPage_->AddRow(y, out, Layout::Bgr);
}

// The source is compared as well as the index, since index 0 in two resamplers may be two
// different sizes. An index beyond the requests throws std::out_of_range.
bool ThumbnailReferences::SameReference(std::size_t first, std::size_t second) const {
  const Slot& a = slots_.at(first);
  const Slot& b = slots_.at(second);
  return a.source == b.source && a.index == b.index && a.flattening == b.flattening;
}

// Dereferencing relies on the constructor, which makes a resampler for every source that a slot
// names.
const ReferenceResampler& ThumbnailReferences::ResamplerOf(Source source) const {
  switch (source) {
    case Source::WithAlpha: return *withAlpha_;
    case Source::ColorsOnly: return *colorsOnly_;
    case Source::OnPage: break;
  }
  return *onPage_;
}

// Flattens anew on each call, so a caller wanting the same reference twice should keep the image;
// SameReference tells when two requests can share one.
RgbImage ThumbnailReferences::Reference(std::size_t index) const {
  const Slot& slot = slots_.at(index);
  return Flatten(ResamplerOf(slot.source).Image(slot.index), slot.flattening);
}

}  // namespace velmora::compare
