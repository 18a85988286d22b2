#include "compare/thumbnail_quality.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "compare/figure_requests.h"
#include "compare/quality.h"
#include "compare/reference_rows.h"
#include "compare/thumbnail_references.h"
#include "graphics/core/bitmap.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/pixel_format.h"
#include "graphics/core/row_feed.h"
#include "graphics/core/row_relay.h"
#include "graphics/gif/gif_image.h"
#include "graphics/picture.h"
#include "graphics/png/png_image.h"
#include "thumbnail/source_rows.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {

using graphics::TBitmap;

namespace {

// Every pixel of a bitmap, whatever its format, opaque, with the alpha left to the caller.
RgbaImage BitmapRgba(const TBitmap& bitmap) {
  RgbaImage out = MakeRgbaImage(bitmap.Width(), bitmap.Height());
  if (!bitmap.HasPixels()) return out;
  const std::vector<std::uint32_t> palette = graphics::PackedPalette(bitmap);
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(bitmap.Width()));
  for (int y = 0; y < bitmap.Height(); ++y) {
    graphics::ReadRowColors(bitmap, y, palette, colors.data());
    const auto row = out.Row(y);
    for (std::size_t x = 0; x < colors.size(); ++x) {
      const graphics::TRgb c = graphics::UnpackBgr(colors[x]);
      row[x * 4 + 0] = c.r;
      row[x * 4 + 1] = c.g;
      row[x * 4 + 2] = c.b;
      row[x * 4 + 3] = 255;
    }
  }
  return out;
}

RgbaImage PngRgba(const graphics::TPngImage& png) {
  const TBitmap& pixels = png.Pixels();
  RgbaImage out = BitmapRgba(pixels);
  if (!pixels.HasPixels()) return out;
  switch (png.Transparency()) {
    case graphics::PngTransparency::None: break;
    case graphics::PngTransparency::Alpha:
      // Decoded as 32 bits: blue, green, red, alpha.
      for (int y = 0; y < out.height; ++y) {
        const auto in = pixels.Row(y);
        const auto row = out.Row(y);
        for (std::size_t x = 0; x < static_cast<std::size_t>(out.width); ++x) row[x * 4 + 3] = in[x * 4 + 3];
      }
      break;
    case graphics::PngTransparency::SingleColor:
      for (int y = 0; y < out.height; ++y) {
        const auto row = out.Row(y);
        for (int x = 0; x < out.width; ++x) {
          if (png.IsTransparentAt(x, y)) row[static_cast<std::size_t>(x) * 4 + 3] = 0;
        }
      }
      break;
  }
  return out;
}

// The first frame where it lies on the screen; everything else transparent black.
RgbaImage GifRgba(const graphics::TGIFImage& gif) {
  const graphics::GifContents& contents = gif.Contents();
  RgbaImage out = MakeRgbaImage(contents.width, contents.height);
  if (contents.frames.empty()) return out;
  const graphics::GifFrame& frame = contents.frames.front();
  const auto& table = contents.ColorTable(frame);
  const int x0 = std::max(frame.left, 0), x1 = std::min(frame.left + frame.width, contents.width);
  const int y0 = std::max(frame.top, 0), y1 = std::min(frame.top + frame.height, contents.height);
  for (int y = y0; y < y1; ++y) {
    const auto indices = frame.Row(y - frame.top);
    const int covered = std::min(x1, frame.left + frame.CoveredWidth(y - frame.top));
    const auto row = out.Row(y);
    for (int x = x0; x < covered; ++x) {
      const std::uint8_t index = indices[static_cast<std::size_t>(x - frame.left)];
      if (frame.transparentIndex && index == *frame.transparentIndex) continue;
      // Every index names an entry of the table (the reader keeps no other); black otherwise.
      const graphics::TRgb c = index < table.size() ? table[index] : graphics::TRgb{};
      std::uint8_t* p = &row[static_cast<std::size_t>(x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = 255;
    }
  }
  return out;
}

RgbImage DropAlpha(const RgbaImage& image) {
  RgbImage out = MakeRgbImage(image.width, image.height);
  const std::size_t pixels = image.rgba.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) std::copy_n(&image.rgba[i * 4], 3, &out.rgb[i * 3]);
  return out;
}

}  // namespace

RgbaImage SourceRgba(const graphics::TGraphic& picture) {
  if (const auto* png = dynamic_cast<const graphics::TPngImage*>(&picture)) return PngRgba(*png);
  if (const auto* gif = dynamic_cast<const graphics::TGIFImage*>(&picture)) return GifRgba(*gif);
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&picture)) return BitmapRgba(*bitmap);
  // A JPEG, and any other kind, through its conversion to a bitmap.
  TBitmap converted;
  converted.Assign(picture);
  return BitmapRgba(converted);
}

// A sweep scores hundreds of thumbnails: their 24- and 32-bit pixels are read straight.
RgbImage BitmapRgb(const TBitmap& bitmap) {
  const int bits = bitmap.HasPixels() ? graphics::BitsPerPixel(bitmap.PixelFormat()) : 0;
  if (bits != 24 && bits != 32) return DropAlpha(BitmapRgba(bitmap));
  RgbImage out = MakeRgbImage(bitmap.Width(), bitmap.Height());
  const std::size_t step = bits == 32 ? 4 : 3;
  const auto width = static_cast<std::size_t>(bitmap.Width());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* in = bitmap.Row(y).data();
    std::uint8_t* row = out.Row(y).data();
    for (std::size_t x = 0; x < width; ++x) {
      row[x * 3 + 0] = in[x * step + 2];
      row[x * 3 + 1] = in[x * step + 1];
      row[x * 3 + 2] = in[x * step + 0];
    }
  }
  return out;
}

RgbImage ReadThumbnailRgb(const std::string& pngPath) {
  graphics::TPngImage png;
  png.LoadFromFile(pngPath);
  TBitmap bitmap;
  bitmap.Assign(png);
  return DropAlpha(BitmapRgba(bitmap));
}

ThumbnailFigures Score(RgbImage thumbnail, RgbImage reference) {
  ThumbnailFigures figures;
  figures.thumbnail = std::move(thumbnail);
  figures.reference = std::move(reference);
  figures.psnr = Psnr(figures.thumbnail, figures.reference);
  figures.ssim = Ssim(figures.thumbnail, figures.reference);
  return figures;
}

void ScoreMethods(QualityReport& report, RgbImage smooth, RgbImage stretched, RgbImage smoothReference,
                  std::optional<RgbImage> stretchedReference) {
  if (stretchedReference) {
    report.smooth = Score(std::move(smooth), std::move(smoothReference));
    report.stretched = Score(std::move(stretched), std::move(*stretchedReference));
    return;
  }
  report.smooth.thumbnail = std::move(smooth);
  report.stretched.thumbnail = std::move(stretched);
  report.smooth.reference = smoothReference;
  report.stretched.reference = std::move(smoothReference);
  for (ThumbnailFigures* f : {&report.smooth, &report.stretched}) f->psnr = Psnr(f->thumbnail, f->reference);
  const std::array<double, 2> ssim =
      SsimAgainstOne(report.smooth.thumbnail, report.stretched.thumbnail, report.stretched.reference);
  report.smooth.ssim = ssim[0];
  report.stretched.ssim = ssim[1];
}

SsimPair QualityReport::JudgedSsims() const {
  if (smoothSeen && stretchedSeen) return {smoothSeen->ssim, stretchedSeen->ssim};
  return {smooth.ssim, stretched.ssim};
}

PictureVerdict JudgeReport(const QualityReport& report, double margin) {
  std::vector<SsimPair> pairs{report.JudgedSsims()};
  pairs.insert(pairs.end(), report.furtherSsims.begin(), report.furtherSsims.end());
  return JudgePicture(pairs, margin);
}

QualityReport MeasureThumbnails(const std::string& sourcePath, const std::string& smoothPath,
                                const std::string& stretchedPath, int threads, const FigureSettings& settings) {
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(sourcePath);
  if (kind == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  // Read row by row where the file allows, as the thumbnails were made: the picture is never
  // held whole for its figures.
  const thumbnail::SourceRows source(sourcePath, kind);
  RgbImage smooth = ReadThumbnailRgb(smoothPath);
  RgbImage stretched = ReadThumbnailRgb(stretchedPath);
  const graphics::RowSource& rows = source.Rows();
  const graphics::RowShape shape = rows.Shape();

  QualityReport report;
  report.sourceWidth = shape.width;
  report.sourceHeight = shape.height;
  report.flattenings = FlatteningsOf(shape, rows);
  const FigureRequests requests({smooth.width, smooth.height}, {stretched.width, stretched.height}, report.flattenings,
                                shape.alpha || shape.masked, settings);
  ReferenceRows references(shape, requests.Requests());
  graphics::RowFeed feed(shape);
  const auto relay = threads > 1 ? graphics::RowRelay::Start(references) : nullptr;
  feed.Add(relay ? *relay : static_cast<graphics::RowConsumer&>(references));
  rows.FeedRows(feed);
  if (relay) relay->Finish();
  requests.Score(report, std::move(smooth), std::move(stretched), MadeFrom(references.References()));
  return report;
}

}  // namespace velmora::compare
