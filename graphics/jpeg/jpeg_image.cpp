#include "graphics/jpeg/jpeg_image.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "graphics/core/memory_policy.h"
#include "graphics/core/input_file.h"

#include "graphics/jpeg/jpeg_reader.h"
#include "graphics/core/limits.h"
#include "graphics/draw/stretch.h"

namespace velmora::graphics {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

TJPEGImage::FileBlock TJPEGImage::ReadFile(const std::string& path) {
  InputFile file(path);
  // The size is a first guess: one byte more lets a file that grew since be noticed.
  FileBlock block(CheckedAdd(static_cast<std::size_t>(file.Size()), 1));
  std::size_t size = file.Read(block.Data(), block.Capacity());
  while (size == block.Capacity()) {
    FileBlock bigger(CheckedAdd(CheckedMul(block.Capacity(), 2), 4096));
    std::memcpy(bigger.Data(), block.Data(), size);
    block = std::move(bigger);
    size += file.Read(block.Data() + size, block.Capacity() - size);
  }
  block.SetSize(size);
  return block;
}

// A large block starts on a 2 MiB boundary and fills whole 2 MiB pages: the allocator's own
// bookkeeping then lies outside it, and no 4 KiB page written before the advice splits its
// first huge page.
TJPEGImage::FileBlock::FileBlock(std::size_t capacity) : capacity_(capacity) {
  const bool large = capacity >= kHugePage;
  const std::size_t allocated = large ? CheckedAdd(capacity, kHugePage - 1) / kHugePage * kHugePage : capacity;
  void* p = large ? std::aligned_alloc(kHugePage, allocated) : std::malloc(allocated == 0 ? 1 : allocated);
  if (p == nullptr) throw std::bad_alloc();
  bytes_.reset(static_cast<std::uint8_t*>(p));
  if (large) AdviseHugePages({bytes_.get(), allocated});
}

void TJPEGImage::FileBlock::Free::operator()(std::uint8_t* p) const { std::free(p); }

void TJPEGImage::LoadFromFile(const std::string& path) { Load(ReadFile(path)); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  FileBlock block(bytes.size());
  if (!bytes.empty()) std::memcpy(block.Data(), bytes.data(), bytes.size());
  block.SetSize(bytes.size());
  Load(std::move(block));
}

void TJPEGImage::Load(FileBlock file) {
  JpegHeader header;
  if (!file.Bytes().empty()) header = ReadJpegHeader(file.Bytes());
  data_ = std::move(file);
  width_ = header.width;
  height_ = header.height;
  bitmap_ = TBitmap();
}

const TBitmap& TJPEGImage::Decoded() const {
  if (!bitmap_.HasPixels() && !data_.Bytes().empty()) DecodeJpeg(data_.Bytes(), bitmap_, Limits());
  return bitmap_;
}

void TJPEGImage::DecodeRowsInto(ThumbnailSink& sink) const {
  if (!data_.Bytes().empty()) DecodeJpegRows(data_.Bytes(), sink, Limits());
}

void TJPEGImage::AssignTo(TBitmap& dest) const { dest.Assign(Decoded()); }

void TJPEGImage::StretchDrawOn(TBitmap& dest, const TRect& rect) const {
  if (bitmap_.HasPixels()) {
    bitmap_.StretchDrawOn(dest, rect);
    return;
  }
  const DestClip clip = ClipRect(dest, rect);
  if (clip.Empty() || data_.Bytes().empty()) return;
  // The pixels the stretching would read from the whole picture, in destination order: the
  // picked picture then maps one to one onto the clipped rectangle.
  const std::vector<int> columns = NearestMap(width_, rect.Width());
  const std::vector<int> rows = NearestMap(height_, rect.Height());
  const std::span<const int> clippedColumns(columns.data() + (clip.x0 - rect.Left), static_cast<std::size_t>(clip.x1 - clip.x0));
  const std::span<const int> clippedRows(rows.data() + (clip.y0 - rect.Top), static_cast<std::size_t>(clip.y1 - clip.y0));
  TBitmap picked;
  DecodeJpegPicks(data_.Bytes(), clippedColumns, clippedRows, picked, Limits());
  StretchColorOnColor(picked, dest, TRect{clip.x0, clip.y0, clip.x1, clip.y1});
}

}  // namespace velmora::graphics
