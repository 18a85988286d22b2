// The main window: the size slider with its read-out, the button that starts a comparison
// and the two views that show the thumbnail files side by side.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "comparison.h"
#include "thumbnail_step.h"
#include "ui_uMain.h"

namespace velmora::app {

class BusyGuard;
class CompareWindow;
class PictureChooser;

// Kept on purpose: docs/behaviour.md#views-and-captions
// The controls are the form's public fields, named as in its form description
// (Button1, Image1, Image2, Label1, Label2, trbSize, lblSize, Label4).
class TForm40 : public QWidget, public Ui::TForm40 {
 public:
  explicit TForm40(QWidget* parent = nullptr);
  ~TForm40() override;

  // Owned by the form; it chooses the source picture.
  PictureChooser* OpenPictureDialog1;

  // Runs the dialog, then both thumbnail routines and the loads of their files into the
  // views, off the interface thread and one after the other: the smooth thumbnail is
  // written and shown, then the stretched one. Meanwhile the button and the slider are
  // disabled and the pointer shows busy. A failure ends it and is shown in the error box.
  void Button1Click();
  // Shows the slider's position in the read-out.
  void trbSizeChange();
  // Compares a picture named without the dialog (dropped on the window, or given on the
  // command line) at the slider's size, as the button does after its dialog. Ignored while a
  // comparison runs.
  void ComparePicture(const QString& sourcePicture);

  // True from the choice of a picture until its thumbnails are shown or the error box opens.
  bool Comparing() const { return busy_ != nullptr; }
  // The source and size of the last comparison that showed both thumbnails.
  const std::optional<Comparison>& LastComparison() const { return lastComparison_; }
  // Opens the comparison window for the last comparison (a double-click on a view or
  // Ctrl+E); before the first one a tip says to compare a picture first. Null until it is
  // first opened.
  void OpenCompareWindow();
  CompareWindow* CompareWindowIfOpened() const { return compareWindow_; }

  // Test seams: the form takes ownership of the dialog.
  void ReplaceOpenPictureDialog(PictureChooser* dialog);
  void ReplaceThumbnailMaker(ThumbnailMaker maker);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Everything after the choice: both thumbnails made and their files read back off the
  // interface thread, the smooth one shown first.
  void StartComparison(const QString& sourcePicture);
  // Ends a comparison: the controls come back, then the error box (when there is a
  // message) or the comparison window follows the new comparison.
  void EndComparison(const std::optional<std::string>& error);
  // The tip that a picture must be compared first, near a point on the screen.
  void SayCompareFirst(QPoint near);

  ThumbnailMaker maker_;
  std::unique_ptr<BusyGuard> busy_;
  std::optional<Comparison> lastComparison_;
  CompareWindow* compareWindow_ = nullptr;
};

}  // namespace velmora::app
