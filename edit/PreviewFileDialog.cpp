#include "edit/PreviewFileDialog.h"

#include "edit/EditResource.h"
#include "edit/PhotoFiles.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/PictureReader.h"
#include "platform/qt/ResourceId.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QPainter>
#include <algorithm>
#include <filesystem>

namespace {

constexpr int kFrameWidth = 127;
constexpr int kFrameHeight = 182;
// The check box stands 15 pixels right of the frame's left edge, 20 high,
// and 10 pixels above the frame.
constexpr int kCheckIndent = 15;
constexpr int kCheckHeight = 20;
constexpr int kCheckToFrame = 10;

// A preview reads what the card's photo view reads, the 108-megapixel phone
// photo included: off the window thread, decoded at the size it is drawn in
// the frame, so that a tall strip keeps its detail and memory stays small.
PictureLimits previewLimits() {
    PictureLimits limits;
    limits.drawnIn = QSize(kFrameWidth - 2, kFrameHeight - 2);
    return limits;
}

} // namespace

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent) {
    // The sunken edge is drawn here; the picture stays inside it.
    setFrameStyle(QFrame::NoFrame);
    setFixedSize(kFrameWidth, kFrameHeight);
}

void CPreviewFrame::setPicture(const QImage& picture, const QSize& ownSize) {
    m_picture = picture;
    m_size = ownSize.isValid() ? ownSize : picture.size();
    update();
}

QRect CPreviewFrame::pictureRect() const {
    return m_picture.isNull() ? QRect() : fitPictureRect(inside(), m_size);
}

void CPreviewFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Sunken: top and left in the button shadow, bottom and right in the
    // button highlight.
    const QRect edge = rect();
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(edge.bottomLeft() + QPoint(1, 0), edge.bottomRight());
    painter.drawLine(edge.topRight() + QPoint(0, 1), edge.bottomRight());
    const QRect inner = inside();
    if (m_picture.isNull())
        return;
    painter.setClipRect(inner);
    painter.drawImage(pictureRect(), m_picture);
}

CPreviewFileDialog::CPreviewFileDialog(QWidget* parent, const QString& filter)
    : CFileDialog(parent) {
    // Qt's own dialog, so that it can hold the preview below its standard part.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    // The filter box shows each filter's name only, its patterns kept apart.
    setOption(QFileDialog::HideNameFilterDetails, true);
    setNameFilter(filter);

    // Below the standard part: the check box, indented, and the frame under
    // it, as the place marker 6000 lays them out.
    auto* place = new QWidget(this);
    setResourceId(place, IDC_PREVIEW_PLACE);
    m_check = new QCheckBox(toQString("图像预览"), place);
    setResourceId(m_check, IDC_PREVIEW_CHECK);
    m_check->setChecked(m_previewOn);
    m_frame = new CPreviewFrame(place);
    setResourceId(m_frame, IDC_PREVIEW_FRAME);
    const int checkHeight = std::max(kCheckHeight, m_check->sizeHint().height());
    m_check->setGeometry(kCheckIndent, 0, m_check->sizeHint().width(), checkHeight);
    m_frame->move(0, checkHeight + kCheckToFrame);
    place->setFixedSize(std::max(kFrameWidth, kCheckIndent + m_check->sizeHint().width()),
                        m_frame->geometry().bottom() + 1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(place, grid->rowCount(), 0, 1, grid->columnCount(),
                        Qt::AlignLeft | Qt::AlignTop);
        // The dialog grows by the new row, so the file list keeps its room.
        resize(width(), height() + place->height() + std::max(0, grid->verticalSpacing()));
    }

    connect(this, &QFileDialog::currentChanged, this, &CPreviewFileDialog::onFileNameChange);
    connect(m_check, &QCheckBox::toggled, this, &CPreviewFileDialog::onPreviewToggled);
    // The preview shows the file as it is now: a photo saved over while it is
    // selected is read again. Its folder is watched as well, since a program
    // that saves by writing a new file and renaming it ends the file's watch.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& path) { onPreviewFileChanged(path); });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) {
        if (!m_previewPath.isEmpty() && !m_watcher->files().contains(m_previewPath) &&
            QFileInfo::exists(m_previewPath))
            onPreviewFileChanged(m_previewPath);
    });
}

// The reader goes first: nothing it still delivers reaches a half-destroyed
// dialog.
CPreviewFileDialog::~CPreviewFileDialog() = default;

int CPreviewFileDialog::DoModal() {
    return filedialogs::exec(*this, "PHOTO");
}

QString CPreviewFileDialog::GetPathName() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QString CPreviewFileDialog::GetFileExt() const {
    return QFileInfo(GetPathName()).suffix();
}

void CPreviewFileDialog::onFileNameChange(const QString& path) {
    // A folder selected is previewed as any item (it shows nothing); the
    // empty item Qt reports as it leaves a folder is no selection.
    if (!m_previewOn || path.isEmpty())
        return;
    m_previewPath = path;
    m_readPath.clear(); // the file may have changed since it was last read
    watchPreviewFile();
    refreshPreview();
}

void CPreviewFileDialog::watchPreviewFile() {
    if (const QStringList watched = m_watcher->files() + m_watcher->directories();
        !watched.isEmpty())
        m_watcher->removePaths(watched);
    const QFileInfo file(m_previewPath);
    if (!file.isFile())
        return;
    m_watcher->addPath(m_previewPath);
    m_watcher->addPath(file.absolutePath());
}

void CPreviewFileDialog::onPreviewFileChanged(const QString& path) {
    if (path != m_previewPath)
        return;
    if (!m_watcher->files().contains(path) && QFileInfo::exists(path))
        m_watcher->addPath(path);
    m_readPath.clear();
    refreshPreview();
}

void CPreviewFileDialog::onPreviewToggled(bool on) {
    m_previewOn = on;
    refreshPreview();
}

void CPreviewFileDialog::refreshPreview() {
    const bool last = m_previewOn && !m_previewPath.isEmpty() && m_previewPath == m_readPath;
    m_frame->setPicture(last ? m_readPicture : QImage(), last ? m_readSize : QSize());
    ++m_request;
    if (m_reader)
        m_reader->forget(m_request);
    if (!m_previewOn || m_previewPath.isEmpty() || last)
        return;
    if (!m_reader)
        m_reader = std::make_unique<PictureReader>(
            this, previewLimits(), [this](unsigned request, const PictureRead& read) {
                // A file too large to preview shows nothing, as one that is
                // no picture: the bound keeps the dialog quick, not talkative.
                onPreviewRead(request, read.image, read.size);
            });
    m_pendingPath = m_previewPath;
    m_reader->read(m_request, std::filesystem::path(m_previewPath.toStdU16String()));
}

void CPreviewFileDialog::onPreviewRead(unsigned request, const QImage& picture, const QSize& size) {
    if (request != m_request)
        return;
    m_readPath = m_pendingPath;
    m_readPicture = picture;
    m_readSize = size;
    m_frame->setPicture(picture, size);
}
