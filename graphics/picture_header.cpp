#include "graphics/picture_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <span>

#include "graphics/bmp/bmp_header_reader.h"
#include "graphics/core/byte_reader.h"
#include "graphics/core/limits.h"
#include "graphics/core/picture_error.h"

namespace velmora::graphics {

namespace {

constexpr char kShort[] = "short header";

class ReadOnlyFile {
 public:
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  explicit ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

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

// Sides that a picture of this program can have: above 0 and within int.
bool SetSize(PictureHeader& header, std::uint32_t width, std::uint32_t height) {
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  return true;
}

// The signature, then IHDR's width and height.
void ReadPng(const ReadOnlyFile& file, PictureHeader& header) {
  static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::array<std::uint8_t, 24> buffer{};
  ByteReader in(file.ReadAt(0, buffer), kShort);
  const auto signature = in.Bytes(8);
  if (!std::equal(signature.begin(), signature.end(), kSignature.begin())) return;
  in.Skip(4);  // IHDR's length
  const auto type = in.Bytes(4);
  if (!(type[0] == 'I' && type[1] == 'H' && type[2] == 'D' && type[3] == 'R')) return;
  const std::uint32_t width = in.U32Be();
  SetSize(header, width, in.U32Be());
}

// The logical screen, which is the picture's size.
void ReadGif(const ReadOnlyFile& file, PictureHeader& header) {
  std::array<std::uint8_t, 10> buffer{};
  ByteReader in(file.ReadAt(0, buffer), kShort);
  const auto signature = in.Bytes(6);
  if (!(signature[0] == 'G' && signature[1] == 'I' && signature[2] == 'F')) return;
  const std::uint16_t width = in.U16Le();
  SetSize(header, width, in.U16Le());
}

// The bitmap reader's own header parser, so that every header kind gives the same size.
void ReadBmp(const ReadOnlyFile& file, PictureHeader& header) {
  std::array<std::uint8_t, bmp::kHeadBytes> buffer{};
  const bmp::Layout layout = bmp::ParseHeaders(file.ReadAt(0, buffer), header.fileBytes, ReadLimits{});
  SetSize(header, static_cast<std::uint32_t>(layout.width), static_cast<std::uint32_t>(layout.height));
}

// Marker by marker from the start of the file to the first frame header (SOF0 to SOF15 but
// DHT, JPG and DAC), whose height and width follow its precision byte. A scan or the end
// of the image before it leaves the size unknown.
void ReadJpeg(const ReadOnlyFile& file, PictureHeader& header) {
  std::array<std::uint8_t, 9> buffer{};
  ByteReader start(file.ReadAt(0, std::span(buffer).first(2)), kShort);
  if (start.U8() != 0xFF || start.U8() != 0xD8) return;
  std::uint64_t at = 2;
  // Every segment takes at least 4 bytes, so the walk ends within the file; the count is
  // a second bound for a file that grows while it is read.
  for (int segments = 0; segments < 100000 && at < header.fileBytes; ++segments) {
    ByteReader in(file.ReadAt(at, buffer), kShort);
    if (in.U8() != 0xFF) return;
    std::uint8_t marker = in.U8();
    if (marker == 0xFF) {  // a fill byte
      at += 1;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return;
    const std::uint16_t length = in.U16Be();
    if (length < 2) return;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      in.Skip(1);  // precision
      const std::uint16_t height = in.U16Be();
      const std::uint16_t width = in.U16Be();
      SetSize(header, width, height);
      return;
    }
    at += 2 + std::uint64_t{length};
  }
}

}  // namespace

PictureHeader ReadPictureHeader(const std::string& path, PictureKind kind) {
  PictureHeader header;
  const ReadOnlyFile file(path);
  struct stat status {};
  if (file.Fd() < 0 || ::fstat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode)) return header;
  header.regularFile = true;
  header.fileBytes = static_cast<std::uint64_t>(status.st_size);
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
