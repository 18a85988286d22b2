// Helpers of the JPEG tests: a builder that encodes pictures of every kind with libjpeg, a
// splitter for the scans of a file, djpeg as the pixel oracle, and libpng to read thumbnails
// back. Header-only: included by the tests/jpeg_*_test.cpp files alone.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/core/bitmap.h"
#include "graphics/core/picture_error.h"
#include "support/test_support.h"

namespace velmora::test::jpeg {

// --- Building fixtures -----------------------------------------------------------------------

enum class Space { YCbCr, Grey, Rgb, Cmyk, Ycck };

struct Recipe {
  int width = 64;
  int height = 48;
  Space space = Space::YCbCr;
  int hSamp = 2, vSamp = 2;  // of the first component; the others are 1 x 1
  bool progressive = false;
  int restartRows = 0;      // a restart marker every this many MCU rows
  int restartBlocks = 0;    // or every this many MCUs
  bool adobeMarker = true;  // CMYK and YCCK only: without it, the CMYK is not inverted
  bool arithmetic = false;  // arithmetic coding instead of Huffman coding
  int quality = 90;
  std::uint32_t seed = 1;
  // Sample value of every channel of every pixel when set (flat pictures); else a gradient with noise.
  int flat = -1;
};

inline int ChannelsOf(Space space) {
  switch (space) {
    case Space::Grey: return 1;
    case Space::Cmyk:
    case Space::Ycck: return 4;
    default: return 3;
  }
}

// A gradient with noise, so that every DCT coefficient and every sampling edge is exercised.
inline std::vector<std::uint8_t> MakeSamples(const Recipe& r) {
  const int channels = ChannelsOf(r.space);
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(r.width) * r.height * channels);
  std::uint32_t state = r.seed * 2654435761u + 1;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        state = state * 1664525u + 1013904223u;
        int v = r.flat;
        if (v < 0) {
          const int ramp = (c % 2 == 0 ? x * 255 / std::max(1, r.width - 1) : y * 255 / std::max(1, r.height - 1));
          v = (ramp + c * 60 + static_cast<int>(state >> 27) * 3) % 256;
        }
        samples[(static_cast<std::size_t>(y) * r.width + x) * channels + c] = static_cast<std::uint8_t>(v);
      }
    }
  }
  return samples;
}

inline std::vector<std::uint8_t> EncodeJpeg(const Recipe& r) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);  // a builder fault ends the test program with libjpeg's message
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = static_cast<JDIMENSION>(r.width);
  c.image_height = static_cast<JDIMENSION>(r.height);
  c.input_components = ChannelsOf(r.space);
  c.in_color_space = r.space == Space::Grey                               ? JCS_GRAYSCALE
                     : (r.space == Space::Cmyk || r.space == Space::Ycck) ? JCS_CMYK
                                                                          : JCS_RGB;
  jpeg_set_defaults(&c);
  if (r.space == Space::Rgb) jpeg_set_colorspace(&c, JCS_RGB);
  if (r.space == Space::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
  if (r.space == Space::Cmyk || r.space == Space::Ycck) c.write_Adobe_marker = r.adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&c, r.quality, TRUE);
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = i == 0 ? r.hSamp : 1;
    c.comp_info[i].v_samp_factor = i == 0 ? r.vSamp : 1;
  }
  if (r.progressive) jpeg_simple_progression(&c);
  c.arith_code = r.arithmetic ? TRUE : FALSE;
  c.restart_in_rows = r.restartRows;
  c.restart_interval = static_cast<unsigned>(r.restartBlocks);
  jpeg_start_compress(&c, TRUE);
  const std::vector<std::uint8_t> samples = MakeSamples(r);
  const std::size_t rowBytes = static_cast<std::size_t>(r.width) * c.input_components;
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + c.next_scanline * rowBytes);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + outSize);
  free(out);
  return bytes;
}

// A file cut into its parts: everything up to the end of the first scan's data, then each
// further scan with the tables that come before it, then what follows the last scan.
struct ScanParts {
  std::vector<std::uint8_t> head;
  std::vector<std::vector<std::uint8_t>> scans;
  std::vector<std::uint8_t> tail;
};

inline ScanParts SplitScans(const std::vector<std::uint8_t>& file) {
  std::vector<std::size_t> scanEnds;  // offset just past each scan's entropy-coded data
  std::size_t pos = 2;                // after SOI
  while (pos + 4 <= file.size()) {
    if (file[pos] != 0xFF) throw std::runtime_error("SplitScans: marker expected");
    const std::uint8_t marker = file[pos + 1];
    if (marker == 0xD9) break;
    const std::size_t length = (std::size_t{file[pos + 2]} << 8) | file[pos + 3];
    pos += 2 + length;
    if (marker != 0xDA) continue;
    while (pos + 1 < file.size() &&
           !(file[pos] == 0xFF && file[pos + 1] != 0x00 && (file[pos + 1] < 0xD0 || file[pos + 1] > 0xD7))) {
      ++pos;
    }
    scanEnds.push_back(pos);
  }
  if (scanEnds.empty()) throw std::runtime_error("SplitScans: no scan");
  ScanParts parts;
  parts.head.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(scanEnds[0]));
  for (std::size_t i = 1; i < scanEnds.size(); ++i) {
    parts.scans.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(scanEnds[i - 1]),
                             file.begin() + static_cast<std::ptrdiff_t>(scanEnds[i]));
  }
  parts.tail.assign(file.begin() + static_cast<std::ptrdiff_t>(scanEnds.back()), file.end());
  return parts;
}

// Offset of the first byte after the marker's two-byte code, or npos.
inline std::size_t FindMarker(const std::vector<std::uint8_t>& file, std::uint8_t marker) {
  for (std::size_t i = 0; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == marker) return i + 2;
  }
  return std::string::npos;
}

// The file with the frame's height and width replaced (SOF0, SOF2, or SOF9 and SOF10 for
// arithmetic coding).
inline std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> file, int width, int height) {
  std::size_t sof = std::string::npos;
  for (const std::uint8_t marker : {0xC0, 0xC2, 0xC9, 0xCA}) {
    if (sof == std::string::npos) sof = FindMarker(file, marker);
  }
  if (sof == std::string::npos) throw std::runtime_error("WithSize: no SOF");
  file[sof + 3] = static_cast<std::uint8_t>(height >> 8);
  file[sof + 4] = static_cast<std::uint8_t>(height);
  file[sof + 5] = static_cast<std::uint8_t>(width >> 8);
  file[sof + 6] = static_cast<std::uint8_t>(width);
  return file;
}

// The file with scan `scan` (an index into ScanParts::scans) repeated until the file holds
// scanCount scans. Each repeat of an AC scan is a full pass over its component's coefficients.
inline std::vector<std::uint8_t> WithRepeatedScan(const std::vector<std::uint8_t>& file, std::size_t scan,
                                                  int scanCount) {
  const ScanParts parts = SplitScans(file);
  std::vector<std::uint8_t> out = parts.head;
  for (const auto& part : parts.scans) out.insert(out.end(), part.begin(), part.end());
  for (int i = 1 + static_cast<int>(parts.scans.size()); i < scanCount; ++i) {
    out.insert(out.end(), parts.scans.at(scan).begin(), parts.scans.at(scan).end());
  }
  out.insert(out.end(), parts.tail.begin(), parts.tail.end());
  return out;
}

// A 16 x 16 progressive arithmetic-coded picture whose header claims width x height: a few
// hundred bytes, since arithmetic coding spends next to nothing on a block without data.
inline std::vector<std::uint8_t> ClaimingArithmeticJpeg(Space space, int width, int height) {
  Recipe r;
  r.width = 16;
  r.height = 16;
  r.space = space;
  r.hSamp = r.vSamp = 1;
  r.progressive = true;
  r.arithmetic = true;
  r.flat = 128;
  return WithSize(EncodeJpeg(r), width, height);
}

// The CMYK samples exactly as stored, decoded by libjpeg itself: what a picture without the
// Adobe marker is judged against, since djpeg reads every CMYK picture as inverted.
inline std::vector<std::uint8_t> RawCmyk(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_CMYK;
  c.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&c);
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(c.output_width) * c.output_height * 4);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = samples.data() + static_cast<std::size_t>(c.output_scanline) * c.output_width * 4;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return samples;
}

// --- The oracle: djpeg ----------------------------------------------------------------------

// A decoded picture: 1 (grey) or 3 (R, G, B) samples per pixel, rows from the top.
struct Pixels {
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> samples;
  // The pixel as blue, green, red: what a pf24bit row holds.
  void Bgr(int x, int y, std::uint8_t out[3]) const {
    const std::uint8_t* p = &samples[(static_cast<std::size_t>(y) * width + x) * channels];
    out[0] = p[channels == 3 ? 2 : 0];
    out[1] = p[channels == 3 ? 1 : 0];
    out[2] = p[0];
  }
};

inline Pixels ParsePnm(const std::vector<std::uint8_t>& pnm) {
  std::size_t pos = 0;
  auto token = [&]() {
    while (pos < pnm.size() && std::isspace(pnm[pos])) ++pos;
    std::string t;
    while (pos < pnm.size() && !std::isspace(pnm[pos])) t += static_cast<char>(pnm[pos++]);
    return t;
  };
  Pixels p;
  const std::string magic = token();
  if (magic != "P5" && magic != "P6") throw std::runtime_error("ParsePnm: not P5/P6");
  p.channels = magic == "P5" ? 1 : 3;
  p.width = std::stoi(token());
  p.height = std::stoi(token());
  if (token() != "255") throw std::runtime_error("ParsePnm: maxval");
  ++pos;  // the single whitespace after maxval
  const std::size_t size = static_cast<std::size_t>(p.width) * p.height * p.channels;
  if (pnm.size() - pos < size) throw std::runtime_error("ParsePnm: short");
  p.samples.assign(pnm.begin() + static_cast<std::ptrdiff_t>(pos),
                   pnm.begin() + static_cast<std::ptrdiff_t>(pos + size));
  return p;
}

// djpeg with the settings the picture class uses: accurate integer IDCT, smooth upsampling
// (its default), full scale. Grey pictures come back grey; CMYK ones as RGB, read as
// Adobe's inverted CMYK. Empty samples when djpeg wrote no picture.
inline Pixels DjpegDecode(const std::string& jpegPath) {
  TempDir dir;
  const std::string out = dir.File("out.pnm");
  const std::string command = "djpeg -dct int -pnm -outfile '" + out + "' '" + jpegPath + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
    throw std::runtime_error("djpeg did not run: " + command);
  if (!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0) return {};
  return ParsePnm(ReadBytes(out));
}

inline Pixels DjpegDecodeBytes(const std::vector<std::uint8_t>& jpeg) {
  TempDir dir;
  const std::string in = dir.File("in.jpg");
  WriteBytes(in, jpeg);
  return DjpegDecode(in);
}

// Every pixel of the bitmap (pf24bit, or pf8bit with a palette) as blue, green, red.
inline void BitmapBgr(const graphics::TBitmap& bitmap, int x, int y, std::uint8_t out[3]) {
  const auto row = bitmap.Row(y);
  if (bitmap.PixelFormat() == graphics::TPixelFormat::pf8bit) {
    const graphics::TRgb c = bitmap.Palette().at(row[static_cast<std::size_t>(x)]);
    out[0] = c.b;
    out[1] = c.g;
    out[2] = c.r;
    return;
  }
  const int bpp = graphics::BitsPerPixel(bitmap.PixelFormat()) / 8;
  for (int i = 0; i < 3; ++i) out[i] = row[static_cast<std::size_t>(x) * bpp + i];
}

// Empty when the bitmap holds the oracle's pixels; else where they first differ.
inline std::string CompareWithOracle(const graphics::TBitmap& bitmap, const Pixels& oracle) {
  if (bitmap.Width() != oracle.width || bitmap.Height() != oracle.height) {
    return "size " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + ", oracle " +
           std::to_string(oracle.width) + "x" + std::to_string(oracle.height);
  }
  for (int y = 0; y < oracle.height; ++y) {
    for (int x = 0; x < oracle.width; ++x) {
      std::uint8_t got[3], want[3];
      BitmapBgr(bitmap, x, y, got);
      oracle.Bgr(x, y, want);
      if (std::memcmp(got, want, 3) != 0) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): BGR " + std::to_string(got[0]) + "," +
               std::to_string(got[1]) + "," + std::to_string(got[2]) + ", oracle " + std::to_string(want[0]) + "," +
               std::to_string(want[1]) + "," + std::to_string(want[2]);
      }
    }
  }
  return {};
}

// Empty when both bitmaps have the same size and every pixel the same colour.
inline std::string CompareBitmaps(const graphics::TBitmap& a, const graphics::TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      std::uint8_t pa[3], pb[3];
      BitmapBgr(a, x, y, pa);
      BitmapBgr(b, x, y, pb);
      if (std::memcmp(pa, pb, 3) != 0) return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
    }
  }
  return {};
}

// --- Reading thumbnails back ------------------------------------------------------------------

inline Pixels ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error("libpng: " + path + ": " + image.message);
  image.format = PNG_FORMAT_RGB;
  Pixels p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.channels = 3;
  p.samples.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.samples.data(), 0, nullptr)) {
    throw std::runtime_error("libpng: " + path + ": " + image.message);
  }
  return p;
}

// --- Comparing outcomes ----------------------------------------------------------------------

// The message of the PictureError that f throws, or "" when it throws none.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const graphics::PictureError& e) {
    return e.what();
  }
  return "";
}

// Same size and the same bytes in every row.
inline bool SameRows(const graphics::TBitmap& a, const graphics::TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.RowBytes() != b.RowBytes()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.Row(y).data(), b.Row(y).data(), a.RowBytes()) != 0) return false;
  }
  return true;
}

}  // namespace velmora::test::jpeg
