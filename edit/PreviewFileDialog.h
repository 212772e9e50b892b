#pragma once
// The open-file dialog with a "图像预览" check box and a frame that previews
// the picture file currently selected.
#include <QFileDialog>
#include <QFrame>
#include <QImage>

class QCheckBox;

class CPreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit CPreviewFrame(QWidget* parent);
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

class CPreviewFileDialog : public QFileDialog {
    Q_OBJECT
public:
    CPreviewFileDialog(QWidget* parent, const QString& filter);

    // Runs from the folder pictures were last chosen in.
    int DoModal();
    // The chosen file and its extension after IDOK.
    QString GetPathName() const;
    QString GetFileExt() const;

    bool previewOn() const { return m_previewOn; }
    const QString& previewPath() const { return m_previewPath; }
    const CPreviewFrame* previewFrame() const { return m_frame; }

private:
    void onFileNameChange(const QString& path);
    void onPreviewToggled(bool on);
    void refreshPreview();

    QCheckBox* m_check = nullptr;
    CPreviewFrame* m_frame = nullptr;
    bool m_previewOn = true;
    QString m_previewPath;
};
