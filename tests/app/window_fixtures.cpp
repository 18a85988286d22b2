/*
 * Generates test pictures, writes them with libpng and libjpeg and reads PNGs back without Qt's
 * decoders, and keeps Qt's event loop turning while a test waits. A picture is given as a function
 * from (x, y) to a packed colour, red in bits 16 to 23, green and blue below; the writers call it
 * row by row and hand the library one tightly packed buffer. CatchErrorBoxes and WaitUntil need a
 * running QApplication and work nested: events processed by a wait inside the action also fire the
 * box watcher.
 */
#include "window_fixtures.h"

#include <jpeglib.h>
#include <png.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cstdio>
#include <stdexcept>

namespace velmora::test {

// Even columns are FFFFFF on even rows and FFFF80 on odd ones; odd columns are 000000 and 000080.
// The top byte stays 0, which WritePngWithAlpha would store as fully transparent.
std::uint32_t FineColumns(int x, int y) {
  const std::uint32_t level = (x % 2 == 0) ? 0xFF : 0x00;
  return (level << 16) | (level << 8) | (y % 2 == 0 ? level : 0x80);
}

namespace {

// Drops the top byte and leaves no row padding, so pixel (x, y) starts at (y * width + x) * 3;
// WriteJpeg computes its row pointers from that.
std::vector<std::uint8_t> RgbBytes(int width, int height, const PixelFunction& pixel) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixel(x, y);
      rgb.insert(rgb.end(),
                 {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
  }
  return rgb;
}

}  // namespace

void WritePng(const std::string& path, int width, int height, const PixelFunction& pixel) {
  const std::vector<std::uint8_t> rgb = RgbBytes(width, height, pixel);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are tightly packed.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path + ": " + image.message);
  }
}

void WritePngWithAlpha(const std::string& path, int width, int height, const PixelFunction& pixel) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixel(x, y);
      // Alpha comes from the top byte but goes last, as PNG_FORMAT_RGBA expects: 0x80FF0000 is
      // stored as FF 00 00 80.
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
    throw std::runtime_error("cannot write " + path + ": " + image.message);
  }
}

void WriteJpeg(const std::string& path, int width, int height, const PixelFunction& pixel) {
  std::vector<std::uint8_t> rgb = RgbBytes(width, height, pixel);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // Must be set before jpeg_create_compress, which may already report errors through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Derives its settings from in_color_space, so that comes first; the quality follows, or the
  // defaults would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(width) * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Closing flushes buffered bytes, so a full disk may show only here.
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> PngEndingAfterHeader() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_RGB;
  const std::uint8_t rgb[12] = {};
  png_alloc_size_t size = 0;
  // With no buffer, this call only computes the size needed.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb, 0, nullptr)) throw std::runtime_error(image.message);
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb, 0, nullptr))
    throw std::runtime_error(image.message);
  // Keeps 33 bytes: the header is complete with its CRC, so a reader learns the 2 x 2 size before
  // the data runs out.
  bytes.resize(8 + 4 + 4 + 13 + 4);  // signature, then IHDR: length, type, data, CRC
  return bytes;
}

QImage ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  // Replaces the file's own format, so libpng converts to 8-bit RGB; PNG_IMAGE_SIZE depends on it
  // and must come after.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  QImage out(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p =
          rgb.data() +
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
      out.setPixel(x, y, qRgb(p[0], p[1], p[2]));
    }
  }
  return out;
}

// A modal box blocks the action in its own event loop, where the timer still fires and closes it.
// Boxes are returned in the order seen; the result is empty if none appeared.
std::vector<ShownBox> CatchErrorBoxes(const std::function<void()>& action) {
  std::vector<ShownBox> boxes;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&boxes] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    // Recorded before closing, since the box may be gone once its loop ends.
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      // Without an Ok button the box must still close, or the action would never return.
      box->reject();
    }
  });
  watcher.start();
  action();
  watcher.stop();
  return boxes;
}

// Gives up after about 10 seconds. The condition is evaluated at least twice, even when true at
// once, so it must bear repeated calls; the last call decides the result.
bool WaitUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return done();
}

}  // namespace velmora::test
