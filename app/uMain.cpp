#include "uMain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <optional>

#include "error_box.h"
#include "open_picture_dialog.h"
#include "thumbnail/thumbnail.h"

namespace velmora::app {
namespace {

// A fixed dialog frame: title and close button, no minimise or maximise button. As a
// window of its own (not a dialog of another) it keeps its own task-bar button.
constexpr Qt::WindowFlags kDialogFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

// The layout is in pixels for Tahoma; elsewhere the system's sans serif of the same pixel
// height keeps the texts close to the sizes the layout was made for.
QFont FormFont(int pixelSize, bool bold) {
  static const QString family = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                                    ? QStringLiteral("Tahoma")
                                    : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// The one local file of a drop, if it carries exactly one.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

}  // namespace

TForm40::TForm40(QWidget* parent)
    : QWidget(parent, kDialogFrame),
      OpenPictureDialog1(new TOpenPictureDialog(this)),
      routines_{[](const std::string& source, int size) { return thumbnail::MakeThumbScaleImage(source, size); },
                [](const std::string& source, int size) { return thumbnail::MakeThumbStretchDraw(source, size); }} {
  setupUi(this);
  setFixedSize(size());
  setFont(FormFont(11, false));
  Label1->setFont(FormFont(13, true));
  Label2->setFont(FormFont(13, true));
  for (QLabel* label : {Label1, Label2, lblSize, Label4}) label->adjustSize();
  setAcceptDrops(true);

  // setupUi has set the slider to 200: the read-out keeps its own first text "200".
  connect(trbSize, &QSlider::valueChanged, this, &TForm40::trbSizeChange);
  connect(Button1, &QPushButton::clicked, this, &TForm40::Button1Click);
}

void TForm40::Button1Click() {
  try {
    if (!OpenPictureDialog1->Execute()) return;
    ShowThumbnailsOf(OpenPictureDialog1->FileName());
  } catch (const std::exception& error) {
    ShowErrorBox(this, error.what());
  }
}

void TForm40::ShowThumbnailsOf(const QString& sourcePicture) {
  const std::string source = QFile::encodeName(sourcePicture).toStdString();
  Image1->LoadFromFile(routines_.scaleImage(source, trbSize->value()));
  Image2->LoadFromFile(routines_.stretchDraw(source, trbSize->value()));
}

void TForm40::trbSizeChange() {
  lblSize->setText(QString::number(trbSize->value()));
  lblSize->adjustSize();
}

void TForm40::ReplaceOpenPictureDialog(PictureChooser* dialog) {
  dialog->setParent(this);
  delete OpenPictureDialog1;
  OpenPictureDialog1 = dialog;
}

void TForm40::ReplaceThumbnailRoutines(ThumbnailRoutines routines) { routines_ = std::move(routines); }

void TForm40::keyPressEvent(QKeyEvent* event) {
  // Button1 is the default button: Enter clicks it from any control that leaves the key
  // unused (the slider); with the focus on the button, the button clicks itself.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Button1->isEnabled()) {
    event->accept();
    Button1->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm40::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm40::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = DroppedFile(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  // Run after the drop has finished, so that the program the file came from is not kept
  // waiting while the routines work or the error box is open.
  QTimer::singleShot(0, this, [this, path = *file] {
    try {
      ShowThumbnailsOf(path);
    } catch (const std::exception& error) {
      ShowErrorBox(this, error.what());
    }
  });
}

}  // namespace velmora::app
