#pragma once
// The open-file dialog with a "图像预览" check box and a frame that previews
// the picture file currently selected. The file is read and decoded on a
// worker thread, so a large photo never holds the dialog up; a file beyond
// what a preview reads quickly leaves the frame empty, as any file that is
// no picture does.
#include "platform/qt/FileDialogs.h"

#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QString>
#include <memory>

class QCheckBox;
class QFileSystemWatcher;
class PictureReader;

class CPreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit CPreviewFrame(QWidget* parent);
    // picture may be decoded smaller than the file holds it; ownSize is the
    // picture's own pixel size, which places it in the frame.
    void setPicture(const QImage& picture, const QSize& ownSize);
    bool hasPicture() const { return !m_picture.isNull(); }
    // Where the picture is drawn: its own size centred, or the frame's inside
    // on an axis where it is larger.
    QRect pictureRect() const;
    // The frame less its one-pixel edge.
    QRect inside() const { return rect().adjusted(1, 1, -1, -1); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QSize m_size;
};

class CPreviewFileDialog : public CFileDialog {
    Q_OBJECT
public:
    CPreviewFileDialog(QWidget* parent, const QString& filter);
    ~CPreviewFileDialog() override;

    // Runs from the folder pictures were last chosen in.
    int DoModal();
    // The chosen file and its extension after IDOK.
    QString GetPathName() const;
    QString GetFileExt() const;

    bool previewOn() const { return m_previewOn; }
    const QString& previewPath() const { return m_previewPath; }
    const CPreviewFrame* previewFrame() const { return m_frame; }
    // False while the file to preview is still being read.
    bool previewSettled() const {
        return !m_previewOn || m_previewPath.isEmpty() || m_readPath == m_previewPath;
    }

private:
    void onFileNameChange(const QString& path);
    void onPreviewToggled(bool on);
    void refreshPreview();
    void onPreviewRead(unsigned request, const QImage& picture, const QSize& size);
    void watchPreviewFile();
    void onPreviewFileChanged(const QString& path);

    QCheckBox* m_check = nullptr;
    CPreviewFrame* m_frame = nullptr;
    bool m_previewOn = true;
    QString m_previewPath;
    // The last preview read, shown again when the box is ticked again.
    QString m_pendingPath;
    QString m_readPath;
    QImage m_readPicture;
    QSize m_readSize;
    // Only the answer to the latest request is shown.
    unsigned m_request = 0;
    std::unique_ptr<PictureReader> m_reader;
    QFileSystemWatcher* m_watcher = nullptr;
};
