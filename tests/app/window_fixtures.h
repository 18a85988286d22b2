// Pictures, a scripted file dialog and a catcher for error boxes, for the window's tests.
#pragma once

#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "open_picture_dialog.h"

namespace velmora::test {

// An RGB picture as a function of position, 0xRRGGBB.
using PixelFunction = std::function<std::uint32_t(int x, int y)>;
// One-pixel black and white columns: the smooth thumbnail greys them, the stretched one
// keeps them pure, so the two thumbnails of it differ everywhere.
std::uint32_t FineColumns(int x, int y);

// Written with libpng and libjpeg, the oracles.
void WritePng(const std::string& path, int width, int height, const PixelFunction& pixel);
// With an alpha channel: 0xAARRGGBB.
void WritePngWithAlpha(const std::string& path, int width, int height, const PixelFunction& pixel);
void WriteJpeg(const std::string& path, int width, int height, const PixelFunction& pixel);
// A valid PNG file cut off after its header chunk, where the next chunk should begin.
std::vector<std::uint8_t> PngEndingAfterHeader();
// The pixels of a PNG file, read with libpng.
QImage ReadPng(const std::string& path);

// A dialog that chooses whatever the test says, and counts how often it was run.
class ScriptedDialog : public app::PictureChooser {
 public:
  bool Execute() override {
    ++executions;
    return chosen.has_value();
  }
  QString FileName() const override { return chosen.value_or(QString()); }

  std::optional<QString> chosen;  // nullopt: the user cancels
  int executions = 0;
};

// What an error box showed.
struct ShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Runs action; every message box that opens meanwhile is recorded and answered with OK.
std::vector<ShownBox> CatchErrorBoxes(const std::function<void()>& action);

// Runs the event loop until done() holds or a few seconds have passed (a guard against a
// hang, not a measurement). Returns done().
bool WaitUntil(const std::function<bool()>& done);

}  // namespace velmora::test
