/*
 * Reads two written thumbnails back from their files, has references made from the source's rows
 * in one pass, and scores each thumbnail against its reference by PSNR and SSIM. MeasureThumbnails
 * drives the work: the thumbnails' sizes settle which references are requested, the rows are then
 * fed through, and the scoring comes last. Images are moved from step to step, so the finished
 * report owns the very pixels its figures were taken from. JudgeReport works later from the SSIMs
 * in the report and needs no pixels.
 */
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
#include "graphics/picture.h"
#include "graphics/png/png_image.h"
#include "thumbnail/source_rows.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {

using graphics::TBitmap;

namespace {

// Keeps the first three bytes of each four and discards the alpha without blending: pixel 2 is
// read from bytes 8 to 10 and written to bytes 6 to 8.
RgbImage DropAlpha(const RgbaImage& image) {
  RgbImage out = MakeRgbImage(image.width, image.height);
  const std::size_t pixels = image.rgba.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) std::copy_n(&image.rgba[i * 4], 3, &out.rgb[i * 3]);
  return out;
}

}  // namespace

RgbaImage BitmapRgba(const TBitmap& bitmap) {
  RgbaImage out = MakeRgbaImage(bitmap.Width(), bitmap.Height());
  // A bitmap without pixels has no rows to read, so the image goes back just as MakeRgbaImage made
  // it.
  if (!bitmap.HasPixels()) return out;
  const std::vector<std::uint32_t> palette = graphics::PackedPalette(bitmap);
  // One row of packed colours, overwritten for each y; the palette above is likewise packed once
  // for the whole bitmap.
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

// A sweep scores hundreds of thumbnails: their 24- and 32-bit pixels are read straight.
RgbImage BitmapRgb(const TBitmap& bitmap) {
  // Zero bits stands for a bitmap without pixels, which sends it down the general path below,
  // where BitmapRgba handles that case.
  const int bits = bitmap.HasPixels() ? graphics::BitsPerPixel(bitmap.PixelFormat()) : 0;
  if (bits != 24 && bits != 32) return DropAlpha(BitmapRgba(bitmap));
  RgbImage out = MakeRgbImage(bitmap.Width(), bitmap.Height());
  const std::size_t step = bits == 32 ? 4 : 3;
  const auto width = static_cast<std::size_t>(bitmap.Width());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* in = bitmap.Row(y).data();
    std::uint8_t* row = out.Row(y).data();
    for (std::size_t x = 0; x < width; ++x) {
      // The stored bytes run blue, green, red, so they are taken in reverse. With a step of 4,
      // pixel 1 reads bytes 6, 5 and 4 and writes bytes 3, 4 and 5; the fourth byte of a 32-bit
      // pixel is passed over.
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

// The images are moved into the result first and measured there, since the parameters no longer
// hold them afterwards.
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
  // Two different references share no work, so each thumbnail is scored by itself.
  if (stretchedReference) {
    report.smooth = Score(std::move(smooth), std::move(smoothReference));
    report.stretched = Score(std::move(stretched), std::move(*stretchedReference));
    return;
  }
  report.smooth.thumbnail = std::move(smooth);
  report.stretched.thumbnail = std::move(stretched);
  // Copied here and moved on the next line: both halves of the report own a reference, and the
  // order matters because the move empties the parameter.
  report.smooth.reference = smoothReference;
  report.stretched.reference = std::move(smoothReference);
  for (ThumbnailFigures* f : {&report.smooth, &report.stretched}) f->psnr = Psnr(f->thumbnail, f->reference);
  // The results come back in the order the thumbnails are passed, smooth first. Either half's
  // reference would do here, as both hold the same pixels.
  const std::array<double, 2> ssim =
      SsimAgainstOne(report.smooth.thumbnail, report.stretched.thumbnail, report.stretched.reference);
  report.smooth.ssim = ssim[0];
  report.stretched.ssim = ssim[1];
}

SsimPair QualityReport::JudgedSsims() const {
  // The page figures count only when both are present. With just one, the pair would set a
  // thumbnail judged on the page beside one judged on its method's own backdrop.
  if (smoothSeen && stretchedSeen) return {smoothSeen->ssim, stretchedSeen->ssim};
  return {smooth.ssim, stretched.ssim};
}

PictureVerdict JudgeReport(const QualityReport& report, double margin) {
  // The judged pair goes in first and the further references follow in their stored order, so two
  // further ones make three pairs for JudgePicture.
  std::vector<SsimPair> pairs{report.JudgedSsims()};
  pairs.insert(pairs.end(), report.furtherSsims.begin(), report.furtherSsims.end());
  return JudgePicture(pairs, margin);
}

QualityReport MeasureThumbnails(const std::string& sourcePath, const std::string& smoothPath,
                                const std::string& stretchedPath, int threads, const FigureSettings& settings) {
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(sourcePath);
  // A source of no picture kind is refused here, before its rows or either thumbnail is read.
  if (kind == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  // Read row by row where the file allows, as the thumbnails were made: the picture is never
  // held whole for its figures.
  const thumbnail::SourceRows source(sourcePath, kind);
  // The thumbnails are read before the source's rows are fed, because their sizes go into the
  // requests from which the references are built.
  RgbImage smooth = ReadThumbnailRgb(smoothPath);
  RgbImage stretched = ReadThumbnailRgb(stretchedPath);
  const graphics::RowSource& rows = source.Rows();
  const graphics::RowShape shape = rows.Shape();

  QualityReport report;
  report.sourceWidth = shape.width;
  report.sourceHeight = shape.height;
  report.flattenings = thumbnail::FlatteningsOf(source);
  const FigureRequests requests({smooth.width, smooth.height}, {stretched.width, stretched.height}, report.flattenings,
                                shape.alpha || shape.masked, settings);
  ReferenceRows references(shape, requests.Requests());
  graphics::RowFeed feed(shape);
  // With one thread the relay stays null and the feed hands the rows straight to the references,
  // on this thread.
  const auto relay = threads > 1 ? graphics::RowRelay::Start(references) : nullptr;
  feed.Add(relay ? *relay : static_cast<graphics::RowConsumer&>(references));
  rows.FeedRows(feed);
  // The relay must finish before the references are read below: until then its thread may still be
  // adding rows to them.
  if (relay) relay->Finish();
  requests.Score(report, std::move(smooth), std::move(stretched), MadeFrom(references.References()));
  return report;
}

}  // namespace velmora::compare
