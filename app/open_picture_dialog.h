// The open-picture dialog of the button: a file dialog whose filter lists the registered
// picture formats, with a preview of the selected picture beside the file list.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "picture_chooser.h"

class QFileDialog;
class QWidget;

namespace velmora::app {

// One entry of the filter: the text the user reads and the patterns it matches.
struct FilterEntry {
  QString text;          // "All (*.png;*.gif;...)", "Portable Network Graphics (*.png)"
  QStringList patterns;  // "*.png", "*.gif", ...
};

// One entry for all registered formats, then one per format, newest registration first.
std::vector<FilterEntry> PictureFilter();

class TOpenPictureDialog : public PictureChooser {
 public:
  // parent is the window the dialog is modal over.
  explicit TOpenPictureDialog(QWidget* parent);

  bool Execute() override;
  QString FileName() const override { return fileName_; }
  void SetFileName(const QString& fileName) { fileName_ = fileName; }
  // 1 for the first entry.
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int filterIndex) { filterIndex_ = filterIndex; }
  const std::vector<FilterEntry>& Filter() const { return filter_; }

  // The dialog that Execute runs, opening at FileName with entry FilterIndex selected.
  std::unique_ptr<QFileDialog> CreateDialog() const;

 private:
  QWidget* owner_;
  // Built when the dialog is created, from the formats registered at that moment.
  std::vector<FilterEntry> filter_;
  QString fileName_;
  int filterIndex_ = 1;
};

}  // namespace velmora::app
