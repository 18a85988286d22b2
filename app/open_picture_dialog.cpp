#include "open_picture_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <algorithm>

#include "graphics/core/messages.h"
#include "graphics/picture.h"
#include "picture_preview.h"

namespace velmora::app {
namespace {

// QFileDialog shows each filter's text as it is given, but reads the filter's patterns from
// between its parentheses split at spaces only (QPlatformFileDialogHelper::cleanFilterList):
// "All (*.png;*.gif)" would match no file. The dialog therefore gets the texts the user reads,
// and the file model behind its views (the source of a proxy model, public since Qt 4.3) gets
// each entry's own patterns whenever an entry is selected. This is the one place that knows.
class EntryPatterns : public QIdentityProxyModel {
 public:
  EntryPatterns(QFileDialog& dialog, const std::vector<FilterEntry>& filter)
      : QIdentityProxyModel(&dialog), filter_(filter) {
    dialog.setProxyModel(this);
    // The dialog sets its own reading of the patterns first, then tells which entry was chosen.
    connect(&dialog, &QFileDialog::filterSelected, this, &EntryPatterns::Apply);
  }

  // True when the dialog's views show the file system model this fixes.
  bool Works() const { return Files() != nullptr; }

  void Apply(const QString& entryText) {
    QFileSystemModel* files = Files();
    if (files == nullptr) return;
    for (const FilterEntry& entry : filter_) {
      if (entry.text == entryText) files->setNameFilters(entry.patterns);
    }
  }

 private:
  QFileSystemModel* Files() const { return qobject_cast<QFileSystemModel*>(sourceModel()); }

  std::vector<FilterEntry> filter_;
};

// The dialog reads a filter's patterns from between its parentheses, split at spaces only:
// the entries' texts with spaces, for a dialog whose file model cannot be reached.
QString PatternText(const FilterEntry& entry) {
  const QString text = entry.text;
  return text.left(text.lastIndexOf(u'(')) + u'(' + entry.patterns.join(u' ') + u')';
}

// QFileDialog has no public place for an extra widget. Its own (not native) dialog lays its
// children out in a QGridLayout, which gets one more column for the preview; with another
// layout the dialog has no preview (tests/app/open_picture_dialog_test.cpp notices).
void AddPreview(QFileDialog& dialog, const QString& openedAt) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (grid == nullptr) return;
  auto* preview = new PicturePreview(&dialog);
  preview->setObjectName(QStringLiteral("picturePreview"));
  grid->addWidget(preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &PicturePreview::Preview);
  if (!openedAt.isEmpty()) preview->Preview(openedAt);
}

}  // namespace

std::vector<FilterEntry> PictureFilter() {
  const auto formats = graphics::RegisteredPictureFormats();
  FilterEntry all;
  std::vector<FilterEntry> entries;
  for (const graphics::PictureFormat& format : formats) {
    const QString pattern = QStringLiteral("*.") + QString::fromUtf8(format.extension);
    all.patterns << pattern;
    entries.push_back({QString::fromUtf8(format.description) + QStringLiteral(" (") + pattern + u')', {pattern}});
  }
  all.text =
      QString::fromUtf8(graphics::msg::kFilterAllDescription) + QStringLiteral(" (") + all.patterns.join(u';') + u')';
  entries.insert(entries.begin(), all);
  return entries;
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent)
    : PictureChooser(parent), owner_(parent), filter_(PictureFilter()) {}

std::unique_ptr<QFileDialog> TOpenPictureDialog::CreateDialog() const {
  auto dialog = std::make_unique<QFileDialog>(owner_);
  // Qt's own dialog, the same on every desktop; it has no read-only check box to hide.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setSizeGripEnabled(true);

  auto* patterns = new EntryPatterns(*dialog, filter_);
  QStringList texts;
  for (const FilterEntry& entry : filter_) texts << (patterns->Works() ? entry.text : PatternText(entry));
  dialog->setNameFilters(texts);
  const int index = std::clamp(filterIndex_, 1, static_cast<int>(texts.size()));
  dialog->selectNameFilter(texts[index - 1]);
  patterns->Apply(texts[index - 1]);  // selecting in code does not announce the entry
  if (!fileName_.isEmpty()) {
    dialog->setDirectory(QFileInfo(fileName_).absolutePath());
    dialog->selectFile(fileName_);
  }
  AddPreview(*dialog, fileName_);
  return dialog;
}

bool TOpenPictureDialog::Execute() {
  const std::unique_ptr<QFileDialog> dialog = CreateDialog();
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  fileName_ = dialog->selectedFiles().constFirst();
  const QString chosenEntry = dialog->selectedNameFilter();
  for (std::size_t i = 0; i < filter_.size(); ++i) {
    if (chosenEntry == filter_[i].text || chosenEntry == PatternText(filter_[i]))
      filterIndex_ = static_cast<int>(i) + 1;
  }
  return true;
}

}  // namespace velmora::app
