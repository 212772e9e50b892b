#pragma once
// The photo of the current personal card beside the detail tabs: scaled down
// to fit and centred, never enlarged; a click opens the shown photo unless
// the desktop would run it or it lies outside the photo folder. A photo in
// a sub-folder of the photo folder is drawn as any other. A missing photo,
// or one whose name leads out of the photo folder (which is never read), is
// reported once per card, after painting, never from it; one that
// is there but no picture is left undrawn without a word. The picture is
// read on a thread the view owns: a large photo leaves the window
// answering, and the view shows its bare background until the picture is in.
#include "panes/PaneHost.h"
#include "panes/PanePaths.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/PictureReader.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

class CPersCard;

// Where a picture of w x h pixels is drawn in a view of rw x rh.
QRect fitPhotoRect(int rw, int rh, int w, int h);

// A picture as read for the view: its own pixel size, and the image, scaled
// down while it was decoded when the picture is larger than any screen.
struct PhotoPicture {
    QImage image;
    QSize size;
    bool isNull() const { return image.isNull(); }
};

// Reads a picture file; a null picture for a file too large even for a
// camera, a picture whose size is beyond reason, or a file that is no picture.
PhotoPicture readPhotoFile(const std::filesystem::path& file);

// Writes the default picture (defphoto.jpg) into the data folder unless a
// file of that name is there already; false when it cannot be written.
bool installDefaultPhoto(const std::filesystem::path& dataFolder);

class CViewPersDetailPhoto : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResourceId = 146;
    // Camera photos of 100 megapixels and more are read; the decoder scales
    // them to kDecodeEdge while reading, so memory stays small.
    static constexpr qint64 kMaxFileBytes = static_cast<qint64>(PictureLimits{}.maxFileBytes);
    static constexpr qint64 kMaxPixels = PictureLimits{}.maxPixels;
    static constexpr int kDecodeEdge = PictureLimits{}.decodeEdge;

    explicit CViewPersDetailPhoto(QWidget* parent = nullptr);
    ~CViewPersDetailPhoto() override;
    void setHost(const PaneHost* host) { m_host = host; }
    // The file reader of the view's thread, set before the first paint;
    // tests put in one that waits.
    void setReadFunction(PictureReader::ReadFunction read) { m_readFunction = std::move(read); }

    void SetCard(const CPersCard* card);

    const std::string& photoName() const { return m_photoName; }
    bool isShown() const { return m_shown; }
    // Where the last paint drew the picture; empty when nothing was drawn.
    QRect drawnRect() const { return m_drawn; }
    // A picture the last paint asked for is still being read.
    bool isReading() const { return m_pending.has_value(); }

signals:
    // The picture asked for is read; the view paints it next.
    void pictureReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The file and its state as a read of it is kept: the same size,
    // modification and change time (a rewrite that sets the modification
    // time back still moves the change time).
    struct FileState {
        std::filesystem::path path;
        std::array<std::int64_t, 5> stamp{};
        bool operator==(const FileState&) const = default;
    };

    // The picture to show now and whether it is the card's own; a null
    // picture while it is being read.
    PhotoPicture currentPicture(bool& own);
    void startRead(const FileState& file);
    void onPictureRead(unsigned request, const PictureRead& read);
    // Drops a read still running; a later paint asks again.
    void forgetRead();
    void reportMissing(const std::string& shown);
    // A box about the card's photo, once per card and photo name.
    void reportOnce(const std::string& text);

    const PaneHost* m_host = nullptr;
    std::string m_photoName;
    int m_cardNumber = -1;
    bool m_shown = false;
    bool m_pressed = false; // the left button went down on the view
    QRect m_drawn;
    // Cards (number and photo name) whose missing photo was reported.
    std::set<std::pair<int, std::string>> m_reported;
    // The last picture read, kept while its file is unchanged.
    std::optional<FileState> m_cachedFile;
    PhotoPicture m_cached;
    // The file being read for the latest request; only its answer is taken.
    std::optional<FileState> m_pending;
    unsigned m_request = 0;
    PictureReader::ReadFunction m_readFunction;
    std::unique_ptr<PictureReader> m_reader;
};
