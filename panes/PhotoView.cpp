#include "panes/PhotoView.h"

#include "data/PersCard.h"
#include "panes/PanePaths.h"
#include "platform/AtomicFile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/PictureFile.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/ShellOpen.h"

#include "res/ResPictures.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>

namespace fs = std::filesystem;

QRect fitPhotoRect(int rw, int rh, int w, int h) {
    int dw = w, dh = h;
    if (w > rw && h > rh) {
        const float picture = static_cast<float>(w) / static_cast<float>(h);
        const float view = static_cast<float>(rw) / static_cast<float>(rh);
        if (picture > view) {
            dw = rw;
            dh = h * rw / w;
        } else if (picture == view) {
            dw = rw;
            dh = rh;
        } else {
            dw = w * rh / h;
            dh = rh;
        }
    } else if (w > rw) {
        dw = rw;
        dh = h * rw / w;
    } else if (h > rh) {
        dw = w * rh / h;
        dh = rh;
    }
    return QRect((rw - dw) / 2, (rh - dh) / 2, dw, dh);
}

PhotoPicture readPhotoFile(const fs::path& file) {
    PictureRead read = readPictureFile(file);
    if (read.isNull())
        return {};
    return {std::move(read.image), read.size};
}

bool installDefaultPhoto(const fs::path& dataFolder) {
    const fs::path target = dataFolder / "defphoto.jpg";
    std::error_code ec;
    if (dataFolder.empty() || fs::exists(fs::symlink_status(target, ec)))
        return true;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!defaultPhotoPicture().save(&buffer, "JPG", 90))
        return false;
    AtomicFile out(target);
    return out.isOpen() && out.write(bytes.constData(), static_cast<size_t>(bytes.size())) &&
           out.commit();
}

CViewPersDetailPhoto::CViewPersDetailPhoto(QWidget* parent) : QWidget(parent) {
    setResourceId(this, kResourceId);
    setCursor(Qt::PointingHandCursor);
    setToolTip(toQString("显示照片(该名片没有照片)"));
    setMinimumWidth(20);
}

// The thread goes first: it stops before the view it answers to is taken apart.
CViewPersDetailPhoto::~CViewPersDetailPhoto() {
    m_reader.reset();
}

void CViewPersDetailPhoto::SetCard(const CPersCard* card) {
    std::string photoName = card ? std::string(card->GetField(PF_PHOTO)) : std::string();
    const int cardNumber = card ? card->GetUID() : -1;
    // What is still read for the card shown before is not shown for this one.
    if (cardNumber != m_cardNumber || photoName != m_photoName)
        forgetRead();
    m_photoName = std::move(photoName);
    m_cardNumber = cardNumber;
    update();
}

namespace {

// Why the view does not open a photo it refused (GBK).
std::string refusalText(const panepaths::Target& t) {
    return t.program.empty() ? "出于安全考虑,不能打开照片文件夹以外的照片文件.\n[" + t.shown + "]"
                             : "出于安全考虑,不能打开该照片文件:它是" + t.program +
                                   ",打开它会运行其中的程序.\n[" + t.shown + "]";
}

} // namespace

void CViewPersDetailPhoto::reportMissing(const std::string& shown) {
    reportOnce("照片文件不存在!\n[" + shown + "]");
}

void CViewPersDetailPhoto::reportOnce(const std::string& text) {
    if (!m_reported.insert({m_cardNumber, m_photoName}).second)
        return;
    // Never from inside painting: the box would paint over this view again.
    QPointer<CViewPersDetailPhoto> self(this);
    QTimer::singleShot(0, this, [self, text] {
        if (self)
            showMessageBox(text, "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, self);
    });
}

PhotoPicture CViewPersDetailPhoto::currentPicture(bool& own) {
    own = false;
    fs::path file;
    if (m_host && !m_photoName.empty()) {
        const panepaths::Target t =
            panepaths::resolvePhoto(m_host->photoFolder, m_host->attachmentFolder, m_photoName);
        switch (t.verdict) {
        case panepaths::Verdict::Refused:
            if (t.outsideByName) {
                // A name that leads out of the folder is never read: the
                // default picture, and why, in place of the photo.
                reportOnce(refusalText(t));
                break;
            }
            [[fallthrough]];
        case panepaths::Verdict::Open:
            // A picture is only decoded here: one the click will not open
            // (a program's name, a link out of the folder) is still drawn.
            own = true;
            file = t.path;
            break;
        case panepaths::Verdict::Invalid:
            if (!t.path.empty()) {
                // There, but no file (a folder, a pipe, a device): it cannot
                // be loaded, so nothing is drawn and nothing is said.
                forgetRead();
                return {};
            }
            reportMissing(t.shown);
            break;
        default: reportMissing(t.shown); break;
        }
    }
    if (!own && m_host && !m_host->dataFolder.empty())
        file = m_host->dataFolder / "defphoto.jpg";
    if (file.empty()) {
        forgetRead();
        return {};
    }
    struct stat info {};
    const bool exists = ::stat(file.c_str(), &info) == 0;
    const FileState state{file,
                          {
                              exists ? static_cast<std::int64_t>(info.st_size) : -1,
                              info.st_mtim.tv_sec,
                              info.st_mtim.tv_nsec,
                              info.st_ctim.tv_sec,
                              info.st_ctim.tv_nsec,
                          }};
    if (m_cachedFile == state) {
        forgetRead();
        return m_cached;
    }
    if (!exists) {
        forgetRead();
        m_cachedFile = state;
        m_cached = {};
        return {};
    }
    if (m_pending != state)
        startRead(state);
    return {};
}

void CViewPersDetailPhoto::startRead(const FileState& file) {
    ++m_request;
    m_pending = file;
    if (!m_reader)
        m_reader = std::make_unique<PictureReader>(
            this, PictureLimits{},
            [this](unsigned request, const PictureRead& read) { onPictureRead(request, read); },
            m_readFunction);
    m_reader->read(m_request, file.path);
}

void CViewPersDetailPhoto::onPictureRead(unsigned request, const PictureRead& read) {
    if (request != m_request || !m_pending)
        return;
    m_cachedFile = std::move(m_pending);
    m_pending.reset();
    m_cached = read.isNull() ? PhotoPicture() : PhotoPicture{read.image, read.size};
    update();
    emit pictureReady();
}

void CViewPersDetailPhoto::forgetRead() {
    if (!m_pending)
        return;
    m_pending.reset();
    ++m_request;
    if (m_reader)
        m_reader->forget(m_request);
}

void CViewPersDetailPhoto::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The theme's window background, the ground of lists and text boxes.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    m_shown = false;
    m_drawn = QRect();
    bool own = false;
    const PhotoPicture picture = currentPicture(own);
    if (!picture.isNull() && width() > 0 && height() > 0) {
        // Fitted by the picture's own size; the image may be a smaller copy.
        m_drawn = fitPhotoRect(width(), height(), picture.size.width(), picture.size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_drawn, picture.image);
        m_shown = own;
    }
    if (m_shown)
        setToolTip(toQString("显示照片,点击后显示大图 (") + QString::number(picture.size.width()) +
                   "x" + QString::number(picture.size.height()) + "," + toQString(m_photoName) +
                   ")");
    else
        setToolTip(toQString("显示照片(该名片没有照片)"));
}

void CViewPersDetailPhoto::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void CViewPersDetailPhoto::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A click is a press and a release on the view: a release elsewhere
    // after a press here, or one after a press that closed a menu, is none.
    const bool pressed = std::exchange(m_pressed, false);
    if (!pressed || !rect().contains(event->position().toPoint()) || !m_shown || !m_host)
        return;
    const panepaths::Target t =
        panepaths::resolvePhoto(m_host->photoFolder, m_host->attachmentFolder, m_photoName);
    const auto warn = [this](const std::string& text) {
        showMessageBox(text, "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
    };
    if (t.verdict == panepaths::Verdict::Refused) {
        warn(refusalText(t));
        return;
    }
    if (t.verdict != panepaths::Verdict::Open) {
        warn("照片文件[" + t.shown + "]不存在!\n");
        return;
    }
    // The desktop's opener tells only when it ends whether a program took it.
    shellopen::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(t.path.u16string())),
                       [shown = t.shown, self = QPointer<CViewPersDetailPhoto>(this)] {
                           showMessageBox("系统没有可以打开该照片的程序.\n[" + shown + "]", "提示",
                                          msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, self);
                       });
}
