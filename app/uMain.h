// The main window: the size slider with its read-out, the button that starts a comparison
// and the two views that show the thumbnail files side by side.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "ui_uMain.h"

namespace velmora::app {

class PictureChooser;

// The two thumbnail routines the button runs. Tests put stand-ins in their place.
struct ThumbnailRoutines {
  std::function<std::string(const std::string& sourcePicture, int thumbSize)> scaleImage;
  std::function<std::string(const std::string& sourcePicture, int thumbSize)> stretchDraw;
};

// The controls are the form's public fields, named as in its form description
// (Button1, Image1, Image2, Label1, Label2, trbSize, lblSize, Label4).
class TForm40 : public QWidget, public Ui::TForm40 {
 public:
  explicit TForm40(QWidget* parent = nullptr);

  // Owned by the form; it chooses the source picture.
  PictureChooser* OpenPictureDialog1;

  // Runs the dialog, both thumbnail routines and the loads of their files into the views.
  // A failure ends it and is shown in the error box.
  void Button1Click();
  // Shows the slider's position in the read-out.
  void trbSizeChange();

  // Test seams: the form takes ownership of the dialog.
  void ReplaceOpenPictureDialog(PictureChooser* dialog);
  void ReplaceThumbnailRoutines(ThumbnailRoutines routines);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Everything after the choice: both routines, each followed by the load of its file.
  void ShowThumbnailsOf(const QString& sourcePicture);

  ThumbnailRoutines routines_;
};

}  // namespace velmora::app
