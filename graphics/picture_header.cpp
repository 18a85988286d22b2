#include "graphics/picture_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "graphics/bmp/bmp_header_reader.h"
#include "graphics/core/byte_reader.h"
#include "graphics/core/file_descriptor.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"
#include "graphics/gif/gif_reader.h"

namespace velmora::graphics {

namespace {

constexpr char kShort[] = "short header";

// A file open for reading, not owned.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(int fd) : fd_(fd) {}

  int Fd() const { return fd_; }
  // Up to buffer.size() bytes from offset; fewer at the end of the file or on an error.
  std::span<const std::uint8_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    std::size_t got = 0;
    while (got < buffer.size()) {
      const ssize_t n = ::pread(fd_, buffer.data() + got, buffer.size() - got, static_cast<off_t>(offset + got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    return buffer.first(got);
  }

 private:
  int fd_;
};

// The file front to back through a buffer, for the walks that pass over every byte between
// the structures they look for (JPEG markers, GIF sub-blocks). Ends at the size the file had
// when it was opened, so a file that grows meanwhile does not keep a walk going.
class SequentialReader {
 public:
  SequentialReader(const ReadOnlyFile& file, std::uint64_t fileBytes) : file_(file), fileBytes_(fileBytes) {}

  // The next byte, or -1 at the end.
  int Byte() {
    if (at_ == size_ && !Fill()) return -1;
    return buffer_[at_++];
  }
  // A big-endian or little-endian 16-bit number, or -1 at the end.
  int U16Be() {
    const int high = Byte(), low = Byte();
    return high < 0 || low < 0 ? -1 : high << 8 | low;
  }
  int U16Le() {
    const int low = Byte(), high = Byte();
    return high < 0 || low < 0 ? -1 : high << 8 | low;
  }
  // False when the file ends first.
  bool Skip(std::uint64_t n) {
    const std::uint64_t buffered = size_ - at_;
    if (n <= buffered) {
      at_ += static_cast<std::size_t>(n);
      return true;
    }
    const std::uint64_t target = bufferStart_ + size_ + (n - buffered);
    bufferStart_ = target;
    size_ = at_ = 0;
    return target <= fileBytes_;
  }
  std::uint64_t Position() const { return bufferStart_ + at_; }

 private:
  bool Fill() {
    bufferStart_ += size_;
    at_ = size_ = 0;
    if (bufferStart_ >= fileBytes_) return false;
    const std::uint64_t wanted = std::min<std::uint64_t>(buffer_.size(), fileBytes_ - bufferStart_);
    size_ = file_.ReadAt(bufferStart_, std::span(buffer_).first(static_cast<std::size_t>(wanted))).size();
    return size_ > 0;
  }

  const ReadOnlyFile& file_;
  std::uint64_t fileBytes_;
  std::uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
  std::size_t size_ = 0, at_ = 0;
  std::array<std::uint8_t, 16384> buffer_{};
};

// Sides that a picture of this program can have: above 0 and within int.
bool SetSize(PictureHeader& header, std::uint32_t width, std::uint32_t height) {
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  return true;
}

// The signature, then IHDR's width, height and interlace method.
void ReadPng(const ReadOnlyFile& file, PictureHeader& header) {
  static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::array<std::uint8_t, 29> buffer{};
  ByteReader in(file.ReadAt(0, buffer), kShort);
  const auto signature = in.Bytes(8);
  if (!std::equal(signature.begin(), signature.end(), kSignature.begin())) return;
  in.Skip(4);  // IHDR's length
  const auto type = in.Bytes(4);
  if (!(type[0] == 'I' && type[1] == 'H' && type[2] == 'D' && type[3] == 'R')) return;
  const std::uint32_t width = in.U32Be();
  if (!SetSize(header, width, in.U32Be())) return;
  in.Skip(4);  // bit depth, colour type, compression and filter methods
  header.interlaced = in.U8() == 1;
}

bool SkipSubBlocks(SequentialReader& in) {
  for (;;) {
    const int size = in.Byte();
    if (size < 0) return false;
    if (size == 0) return true;
    if (!in.Skip(static_cast<std::uint64_t>(size))) return false;
  }
}

// The logical screen, which is the picture's size, then every block to the trailer for the
// frames: the reader decodes each one whole, whatever part of it the screen shows.
void ReadGif(const ReadOnlyFile& file, PictureHeader& header) {
  SequentialReader in(file, header.fileBytes);
  if (in.Byte() != 'G' || in.Byte() != 'I' || in.Byte() != 'F' || !in.Skip(3)) return;
  const int width = in.U16Le(), height = in.U16Le(), flags = in.Byte();
  if (flags < 0 || !in.Skip(2)) return;
  SetSize(header, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  if ((flags & 0x80) != 0 && !in.Skip(std::uint64_t{3} << ((flags & 7) + 1))) return;
  const ReadLimits limits;
  for (;;) {
    const int introducer = in.Byte();
    if (introducer == 0x21) {  // an extension: its label, then sub-blocks
      if (in.Byte() < 0 || !SkipSubBlocks(in)) return;
      continue;
    }
    if (introducer != 0x2C) return;  // the trailer, or where the reader stops
    if (!in.Skip(4)) return;         // left, top
    const int frameWidth = in.U16Le(), frameHeight = in.U16Le(), frameFlags = in.Byte();
    if (frameFlags < 0) return;
    const std::uint64_t tableBytes = (frameFlags & 0x80) != 0 ? std::uint64_t{3} << ((frameFlags & 7) + 1) : 0;
    if (!in.Skip(tableBytes)) return;
    if (frameWidth > 0 && frameHeight > 0) {
      // As the reader counts: the first frame against the pixel budget, the others while
      // they fit beside the frames before them.
      const std::uint64_t pixels = std::uint64_t(frameWidth) * std::uint64_t(frameHeight);
      if (header.framePixels + pixels > limits.maxPixels) return;
      header.framePixels += pixels;
      header.frameOverheadBytes += kGifFrameFixedBytes + tableBytes;
      if ((frameFlags & 0x40) != 0) header.interlacedFramePixels = std::max(header.interlacedFramePixels, pixels);
    }
    if (in.Byte() < 0 || !SkipSubBlocks(in)) return;  // the minimum code size, the data
  }
}

// The bitmap reader's own header parser, so that every header kind gives the same size.
void ReadBmp(const ReadOnlyFile& file, PictureHeader& header) {
  std::array<std::uint8_t, bmp::kHeadBytes> buffer{};
  const bmp::Layout layout = bmp::ParseHeaders(file.ReadAt(0, buffer), header.fileBytes, ReadLimits{});
  SetSize(header, static_cast<std::uint32_t>(layout.width), static_cast<std::uint32_t>(layout.height));
}

// A JPEG frame's components: their sampling factors.
struct JpegFrame {
  bool progressive = false;
  int components = 0;
  std::array<int, 10> h{}, v{};  // at most 10 components, as the decoder allows
};

// The coefficients the decoder keeps for a picture of several scans: 128 bytes a block, the
// blocks of each component padded to whole sampling units.
std::uint64_t CoefficientBytes(const JpegFrame& frame, std::uint64_t width, std::uint64_t height) {
  int hMax = 1, vMax = 1;
  for (int i = 0; i < frame.components; ++i) {
    if (frame.h[i] < 1 || frame.h[i] > 4 || frame.v[i] < 1 || frame.v[i] > 4) return 0;  // refused by the decoder
    hMax = std::max(hMax, frame.h[i]);
    vMax = std::max(vMax, frame.v[i]);
  }
  const auto roundUp = [](std::uint64_t n, std::uint64_t unit) { return (n + unit - 1) / unit * unit; };
  std::uint64_t blocks = 0;
  for (int i = 0; i < frame.components; ++i) {
    const std::uint64_t wide = (width * frame.h[i] + 8 * hMax - 1) / (8 * hMax);
    const std::uint64_t high = (height * frame.v[i] + 8 * vMax - 1) / (8 * vMax);
    blocks += roundUp(wide, frame.h[i]) * roundUp(high, frame.v[i]);
  }
  return blocks * 128;
}

// Marker by marker, as the decoder finds them: whatever lies between segments is passed
// over up to the next 0xFF, fill bytes and stuffed zeros included. The first frame header
// (SOF0 to SOF15 but DHT, JPG and DAC) gives the height and width; the first scan header
// tells whether the picture comes in several scans. A scan or the end of the image before
// a frame header leaves the size unknown.
void ReadJpeg(const ReadOnlyFile& file, PictureHeader& header) {
  SequentialReader in(file, header.fileBytes);
  if (in.Byte() != 0xFF || in.Byte() != 0xD8) return;
  std::optional<JpegFrame> frame;
  const auto keepCoefficients = [&] {
    const std::uint64_t allowed = ReadLimits{}.jpegCoefficientBytes.For(header.fileBytes - in.Position());
    header.coefficientBytes =
        std::min(allowed, CoefficientBytes(*frame, static_cast<std::uint64_t>(*header.width), *header.height));
  };
  for (;;) {
    int c = in.Byte();
    while (c >= 0 && c != 0xFF) c = in.Byte();
    do {
      c = in.Byte();
    } while (c == 0xFF);
    if (c < 0) break;
    if (c == 0) continue;  // a stuffed zero is no marker
    const int marker = c;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD8 || marker == 0xD9) break;                         // a second start, or the end before any scan
    const int length = in.U16Be();
    if (length < 0) break;
    const std::uint64_t rest = length < 2 ? 0 : static_cast<std::uint64_t>(length - 2);
    if (marker == 0xDA) {  // the first scan
      if (!frame) return;
      const int inScan = in.Byte();
      if (frame->progressive || (inScan >= 0 && inScan < frame->components)) keepCoefficients();
      return;
    }
    const bool frameMarker = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameMarker && !frame) {
      if (in.Byte() < 0) return;  // precision
      const int height = in.U16Be(), width = in.U16Be(), components = in.Byte();
      if (components < 0) return;
      JpegFrame read;
      read.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      read.components = std::min(components, static_cast<int>(read.h.size()));
      for (int i = 0; i < read.components; ++i) {
        if (!in.Skip(1)) return;  // the component's identifier
        const int sampling = in.Byte();
        if (sampling < 0 || !in.Skip(1)) return;  // its quantisation table
        read.h[i] = sampling >> 4;
        read.v[i] = sampling & 15;
      }
      if (!SetSize(header, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) return;
      frame = read;
      const std::uint64_t used = 6 + 3 * std::uint64_t(read.components);
      if (rest > used && !in.Skip(rest - used)) break;
      continue;
    }
    if (!in.Skip(rest)) break;
  }
  // The file ends before its first scan: a progressive frame keeps its coefficients.
  if (frame && frame->progressive) keepCoefficients();
}

}  // namespace

PictureHeader ReadPictureHeader(const std::string& path, PictureKind kind) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return ReadPictureHeader(fd.Get(), kind);
}

PictureHeader ReadPictureHeader(int fd, PictureKind kind) {
  PictureHeader header;
  const ReadOnlyFile file(fd);
  struct stat status {};
  if (file.Fd() < 0 || ::fstat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode)) return header;
  header.regularFile = true;
  header.fileBytes = static_cast<std::uint64_t>(status.st_size);
  header.modified = status.st_mtim;
  header.statusChanged = status.st_ctim;
  try {
    switch (kind) {
      case PictureKind::Png: ReadPng(file, header); break;
      case PictureKind::Gif: ReadGif(file, header); break;
      case PictureKind::Bitmap: ReadBmp(file, header); break;
      case PictureKind::Jpeg: ReadJpeg(file, header); break;
      case PictureKind::None: break;
    }
  } catch (const PictureError&) {
    // A header too short or refused by the bitmap reader: the size stays unknown, and the
    // routines will say what is wrong with the file.
    header.width.reset();
    header.height.reset();
  }
  return header;
}

}  // namespace velmora::graphics
