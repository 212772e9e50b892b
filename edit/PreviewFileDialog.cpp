#include "edit/PreviewFileDialog.h"

#include "edit/EditResource.h"
#include "edit/PhotoFiles.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/ResourceId.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kFrameWidth = 127;
constexpr int kFrameHeight = 182;

} // namespace

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFixedSize(kFrameWidth, kFrameHeight);
}

void CPreviewFrame::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void CPreviewFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QRect inner = contentsRect();
    painter.setClipRect(inner);
    painter.drawImage(fitPictureRect(inner, m_picture.size()), m_picture);
}

CPreviewFileDialog::CPreviewFileDialog(QWidget* parent, const QString& filter)
    : QFileDialog(parent) {
    // Qt's own dialog, so that it can hold the preview below its standard part.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(filter);

    auto* place = new QWidget(this);
    setResourceId(place, IDC_PREVIEW_PLACE);
    auto* box = new QVBoxLayout(place);
    box->setContentsMargins(0, 0, 0, 0);
    m_check = new QCheckBox(toQString("图像预览"), place);
    setResourceId(m_check, IDC_PREVIEW_CHECK);
    m_check->setChecked(m_previewOn);
    m_frame = new CPreviewFrame(place);
    setResourceId(m_frame, IDC_PREVIEW_FRAME);
    box->addWidget(m_check);
    box->addWidget(m_frame);
    box->addStretch();
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(place, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, &CPreviewFileDialog::onFileNameChange);
    connect(m_check, &QCheckBox::toggled, this, &CPreviewFileDialog::onPreviewToggled);
}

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
    // Entering a folder also changes the current item; the preview stays on the
    // last file until another file is selected.
    if (!m_previewOn || !QFileInfo(path).isFile())
        return;
    m_previewPath = path;
    refreshPreview();
}

void CPreviewFileDialog::onPreviewToggled(bool on) {
    m_previewOn = on;
    refreshPreview();
}

void CPreviewFileDialog::refreshPreview() {
    if (!m_previewOn || m_previewPath.isEmpty()) {
        m_frame->setPicture(QImage());
        return;
    }
    m_frame->setPicture(
        readPictureFile(std::filesystem::path(m_previewPath.toStdU16String())).image);
}
