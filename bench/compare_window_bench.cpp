// The windows' responsiveness, measured (not a test: nothing here passes or fails).
//   compare_window_bench [--skip-large]
// 1. A 24-megapixel PNG comparison in the main window: how often the window still repaints
//    while the routines run (the largest gap between two paints, asked for every 10 ms).
// 2. The comparison window after that comparison: the time from the double-click on a view
//    to the first paint of its panes, the first time (the window is built) and again later.
// 3. The file dialog opening at a remembered 24-megapixel file (its preview).
// 4. One pane of 1920 x 1080 device pixels: the time of a repaint that renders a new frame,
//    at every zoom level. Run with QT_SCALE_FACTOR=2 and a 960 x 540 pane for a HiDPI screen.
// Runs on whatever Qt platform is set (the script uses offscreen).

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare_window.h"
#include "flicker_pane.h"
#include "open_picture_dialog.h"
#include "picture_view.h"
#include "shared_zoom.h"
#include "thumbnail_pane.h"
#include "uMain.h"
#include "zoom_geometry.h"
#include "zoomed_frame.h"

namespace {

using velmora::app::CompareWindow;
using velmora::app::PictureView;
using velmora::app::SharedZoom;
using velmora::app::TForm40;

constexpr int kWidth = 6000, kHeight = 4000;  // 24 megapixels

std::vector<std::uint8_t> SourcePixels() {
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = rgb.data() + std::size_t(y) * kWidth * 3;
    for (int x = 0; x < kWidth; ++x) {
      row[3 * x] = std::uint8_t(x * 255 / kWidth);
      row[3 * x + 1] = std::uint8_t(y * 255 / kHeight);
      row[3 * x + 2] = std::uint8_t(((x / 3) ^ (y / 5)) & 0xFF);  // fine detail the methods treat differently
    }
  }
  return rgb;
}

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool WriteJpeg(const std::string& path, const std::vector<std::uint8_t>& rgb) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(rgb.data()) + std::size_t(cinfo.next_scanline) * kWidth * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(out) == 0;
}

// A dialog that always chooses the same file.
class FixedChoice : public velmora::app::PictureChooser {
 public:
  explicit FixedChoice(QString path) : path_(std::move(path)) {}
  bool Execute() override { return true; }
  QString FileName() const override { return path_; }

 private:
  QString path_;
};

// Runs the event loop until done() holds (checked every millisecond).
void RunUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(1);
  if (!done()) loop.exec();
}

// The times of the paint events of one widget.
class PaintClock : public QObject {
 public:
  PaintClock(QWidget* widget, const QElapsedTimer& clock) : clock_(clock) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) paints.push_back(clock_.nsecsElapsed());
    return false;
  }
  std::vector<qint64> paints;

 private:
  const QElapsedTimer& clock_;
};

double Ms(qint64 ns) { return ns / 1e6; }

// How long the comparison (both thumbnails made and written) took, for the figures' ratio.
double lastComparisonMs = 0;

void MainWindowWhileComparing(TForm40& form, const QString& source, const char* kind) {
  form.ReplaceOpenPictureDialog(new FixedChoice(source));
  QElapsedTimer clock;
  clock.start();
  PaintClock paints(&form, clock);
  QTimer ask;  // a window asked to repaint every 10 ms repaints every 10 ms unless blocked
  QObject::connect(&ask, &QTimer::timeout, &form, qOverload<>(&QWidget::update));
  ask.start(10);
  const qint64 start = clock.nsecsElapsed();
  form.Button1->click();
  RunUntil([&] { return !form.Comparing(); });
  const qint64 end = clock.nsecsElapsed();
  ask.stop();
  qint64 largestGap = 0, previous = start;
  for (qint64 at : paints.paints) {
    largestGap = std::max(largestGap, at - previous);
    previous = at;
  }
  largestGap = std::max(largestGap, end - previous);
  lastComparisonMs = Ms(end - start);
  std::printf("main window, 24 MP %s comparison: %.0f ms, %zu paints, largest gap between paints %.1f ms\n", kind,
              Ms(end - start), paints.paints.size(), Ms(largestGap));
}

// From a double-click on the left view to the first paint of the comparison window's panes.
double OpenCompareWindow(TForm40& form) {
  QElapsedTimer clock;
  clock.start();
  bool painted = false;
  struct FirstPaint : QObject {
    bool* painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && qobject_cast<PictureView*>(watched) != nullptr &&
          !static_cast<PictureView*>(watched)->Picture().isNull()) {
        *painted = true;
      }
      return false;
    }
  } filter;
  filter.painted = &painted;
  qApp->installEventFilter(&filter);
  const QPoint at(10, 10);
  QMouseEvent press(QEvent::MouseButtonPress, at, form.Image2->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, form.Image2->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
  QApplication::sendEvent(form.Image2, &press);
  QApplication::sendEvent(form.Image2, &doubleClick);
  RunUntil([&] { return painted; });
  const double ms = Ms(clock.nsecsElapsed());
  qApp->removeEventFilter(&filter);
  return ms;
}

void CompareWindowOpening(TForm40& form, const char* kind) {
  QElapsedTimer sinceOpen;
  sinceOpen.start();
  const double first = OpenCompareWindow(form);
  CompareWindow* window = form.CompareWindowIfOpened();
  // The figures of the comparison, from the first open: against the thumbnails' own time.
  // Until they are shown: the thumbnail files are read first, off the interface thread too.
  RunUntil([&] { return window->SmoothPane()->Figures()->text().startsWith(QStringLiteral("PSNR")); });
  const double figuresMs = Ms(sinceOpen.nsecsElapsed());
  std::printf(
      "comparison window after the 24 MP %s comparison: figures %.0f ms after the first open, %.2fx the %.0f ms"
      " the thumbnails took\n",
      kind, figuresMs, figuresMs / lastComparisonMs, lastComparisonMs);
  std::vector<double> again;
  for (int i = 0; i < 5; ++i) {
    window->close();
    RunUntil([] { return true; });
    again.push_back(OpenCompareWindow(form));
  }
  std::sort(again.begin(), again.end());
  QElapsedTimer figures;
  figures.start();
  RunUntil([&] { return !window->MeasuringFigures(); });
  std::printf(
      "comparison window after the 24 MP %s comparison: first open %.1f ms, reopened %.1f ms (median of 5),"
      " figures followed %.0f ms after the last open\n",
      kind, first, again[again.size() / 2], Ms(figures.nsecsElapsed()));
  window->close();
}

void PaneRepaint() {
  SharedZoom zoom;
  PictureView view(&zoom, nullptr);
  const qreal ratio = view.devicePixelRatioF();
  view.resize(int(1920 / ratio), int(1080 / ratio));
  // Two thumbnails of the largest size, taken in turn: every repaint renders a new frame,
  // as when flickering; none is the frame kept from the repaint before.
  QImage pictures[2] = {QImage(220, 165, QImage::Format_RGB32), QImage(220, 165, QImage::Format_RGB32)};
  for (int y = 0; y < 165; ++y) {
    for (int x = 0; x < 220; ++x) {
      pictures[0].setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
      pictures[1].setPixel(x, y, qRgb(y, x, (x + y) & 0xFF));
    }
  }
  view.SetPicture(pictures[0]);
  zoom.SetPictureSize(220, 165);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) std::fprintf(stderr, "the pane was not shown\n");
  std::printf("pane of %d x %d device pixels (ratio %.2f), repaint with a new frame:", zoom.Geometry().ViewportWidth(),
              zoom.Geometry().ViewportHeight(), ratio);
  double worst = 0;
  for (int level : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32}) {
    zoom.SetZoom(level);
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < 60; ++i) {
      view.SetPicture(pictures[i % 2]);
      zoom.PanBy((i % 2) != 0 ? 1 : -1, 0);
      clock.start();
      view.repaint();
      times.push_back(Ms(clock.nsecsElapsed()));
    }
    std::sort(times.begin(), times.end());
    worst = std::max(worst, times.back());
    std::printf(" %dx %.2f", level, times[times.size() / 2]);
  }
  std::printf(" ms (medians); slowest single repaint %.2f ms\n", worst);

  // The frame alone, without Qt drawing it: what the pane's own code costs.
  QImage frame(zoom.Geometry().ViewportWidth(), zoom.Geometry().ViewportHeight(), QImage::Format_RGB32);
  std::printf("frame of %d x %d rendered alone:", frame.width(), frame.height());
  for (int level : {1, 4, 32}) {
    zoom.SetZoom(level);
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < 60; ++i) {
      clock.start();
      velmora::app::RenderZoomedFrame(pictures[i % 2], zoom.Geometry(), frame, velmora::app::kPaneBackground);
      times.push_back(Ms(clock.nsecsElapsed()));
    }
    std::sort(times.begin(), times.end());
    std::printf(" %dx %.2f", level, times[times.size() / 2]);
  }
  std::printf(" ms (medians)\n");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool skipLarge = argc > 1 && std::strcmp(argv[1], "--skip-large") == 0;
  PaneRepaint();
  if (skipLarge) return 0;

  QTemporaryDir dir;
  const std::vector<std::uint8_t> rgb = SourcePixels();
  const std::string png = dir.filePath(QStringLiteral("large.png")).toStdString();
  const std::string jpeg = dir.filePath(QStringLiteral("large.jpg")).toStdString();
  if (!WritePng(png, rgb) || !WriteJpeg(jpeg, rgb)) {
    std::fprintf(stderr, "compare_window_bench: cannot write the pictures\n");
    return 1;
  }
  {
    // The dialog opening at a remembered 24-megapixel file: its preview is decoded in the pool.
    velmora::app::TOpenPictureDialog picker(nullptr);
    picker.SetFileName(QString::fromStdString(png));
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QFileDialog> dialog = picker.CreateDialog();
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get())) std::fprintf(stderr, "the dialog was not shown\n");
    std::printf("file dialog opening at a remembered 24 MP PNG: shown after %.1f ms\n", Ms(clock.nsecsElapsed()));
  }
  for (const auto& [path, kind] : {std::pair{png, "PNG"}, std::pair{jpeg, "JPEG"}}) {
    TForm40 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "the window was not shown\n");
    MainWindowWhileComparing(form, QString::fromStdString(path), kind);
    CompareWindowOpening(form, kind);
  }
  return 0;
}
