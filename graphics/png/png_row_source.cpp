/*
 * Reads the whole file and parses its chunks once on opening, then answers shape and rows from
 * that kept result, decoding image data only when rows are fed.
 */
#include "graphics/png/png_row_source.h"

#include <utility>

#include "graphics/core/file_io.h"
#include "graphics/core/picture_error.h"
#include "graphics/png/png_reader.h"

namespace velmora::graphics {

// The file's bytes and what its chunks say; the image data is read from the bytes.
struct PngRowSource::Parts {
  FileBytes bytes;
  png::Parsed parsed;
};

PngRowSource::PngRowSource(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
// Defined here, where Parts is complete, because unique_ptr cannot delete an incomplete type.
PngRowSource::~PngRowSource() = default;

std::unique_ptr<PngRowSource> PngRowSource::Open(const std::string& path, const ReadLimits& limits) {
  try {
    auto parts = std::make_unique<Parts>();
    parts->bytes = ReadWholeFile(path, limits, png::CheckPngStart);
    // The bytes must already be in place, since the parsed image data refers back to them.
    parts->parsed = png::ParsePng(parts->bytes, limits);
    if (parts->parsed.header.interlaced) return nullptr;
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<PngRowSource>(new PngRowSource(std::move(parts)));
  } catch (const PictureError&) {
    // Only picture faults become null; std::bad_alloc, for one, still reaches the caller.
    return nullptr;
  }
}

RowShape PngRowSource::Shape() const { return png::ShapeOf(parts_->parsed.header, parts_->parsed.colors); }

void PngRowSource::FeedRows(RowFeed& feed) const {
  png::DecodeImageRows(parts_->parsed.header, parts_->parsed.colors, parts_->parsed.imageData, feed);
}

}  // namespace velmora::graphics
