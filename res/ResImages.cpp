#include "ResImages.h"

#include "GbkQt.h"
#include "resource.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor ink(40, 52, 120);
const QColor paper(250, 250, 255);
const QColor accent(200, 60, 40);

// A business card with a face and three text lines, the program's emblem.
void drawCard(QPainter& p, const QRectF& r, const QColor& edge) {
    p.setPen(QPen(edge, std::max(1.0, r.width() / 24)));
    p.setBrush(paper);
    p.drawRoundedRect(r, r.width() / 12, r.width() / 12);
    const qreal u = r.width() / 10;
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    p.drawEllipse(QRectF(r.left() + u, r.top() + u * 1.2, u * 2.6, u * 2.6));
    for (int i = 0; i < 3; ++i)
        p.drawRect(
            QRectF(r.left() + u * 4.5, r.top() + u * (1.5 + i * 1.3), u * (4.5 - i), u * 0.6));
}

QImage logo() {
    QImage image(60, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawCard(p, QRectF(10, 4, 46, 30), QColor(120, 140, 200));
    drawCard(p, QRectF(3, 24, 50, 34), ink);
    return image;
}

QImage banner(int width, int height, const char* title, const char* subtitle) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(226, 232, 255));
    sky.setColorAt(1, QColor(150, 170, 230));
    p.fillRect(image.rect(), sky);
    const qreal cardW = std::min(height * 0.9, width * 0.3);
    drawCard(p, QRectF(width - cardW * 1.5, height * 0.12, cardW, cardW * 0.62),
             QColor(110, 130, 200));
    drawCard(p, QRectF(width - cardW * 1.2, height * 0.32, cardW, cardW * 0.62), ink);
    QFont font = dialogFont();
    font.setBold(true);
    font.setPixelSize(std::max(12, std::min(height / 5, width / 11)));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(height * 0.2, height * 0.1, width - cardW * 1.6, height * 0.4),
               Qt::AlignLeft | Qt::AlignVCenter, toQString(title));
    if (subtitle) {
        font.setBold(false);
        font.setPixelSize(std::max(10, height / 10));
        p.setFont(font);
        p.setPen(accent);
        p.drawText(QRectF(height * 0.2, height * 0.5, width - cardW * 1.4, height * 0.3),
                   Qt::AlignLeft | Qt::AlignVCenter, toQString(subtitle));
    }
    return image;
}

// One 16-pixel glyph per index on the mask colour.
void drawGlyph(QPainter& p, int index, int x) {
    static const QColor colours[] = {
        QColor(230, 180, 40), QColor(60, 120, 200), QColor(40, 160, 80),  QColor(200, 60, 60),
        QColor(120, 80, 180), QColor(0, 150, 160),  QColor(210, 120, 30), QColor(90, 90, 90),
    };
    const QColor c = colours[index % 8];
    p.setPen(c.darker(150));
    p.setBrush(c);
    switch (index % 4) {
    case 0: // folder
        p.drawRect(x + 1, 5, 13, 9);
        p.drawRect(x + 1, 3, 6, 2);
        break;
    case 1: // globe
        p.drawEllipse(x + 2, 2, 11, 11);
        p.drawLine(x + 2, 8, x + 13, 8);
        p.drawLine(x + 7, 2, x + 7, 13);
        break;
    case 2: // person
        p.drawEllipse(x + 5, 1, 5, 5);
        p.drawRoundedRect(x + 3, 7, 9, 7, 3, 3);
        break;
    default: // card
        p.setBrush(paper);
        p.drawRect(x + 1, 3, 13, 10);
        p.setBrush(c);
        p.drawRect(x + 3, 5, 4, 4);
        p.drawLine(x + 9, 6, x + 12, 6);
        p.drawLine(x + 9, 9, x + 12, 9);
        break;
    }
}

QImage strip(int count) {
    QImage image(16 * count, 16, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(stripMaskColour));
    QPainter p(&image);
    for (int i = 0; i < count; ++i)
        drawGlyph(p, i, 16 * i);
    return image;
}

} // namespace

QFont dialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(10);
    return font;
}

QImage LoadResBitmap(int id) {
    switch (id) {
    case IDB_ABOUT_LOGO: return logo();
    case IDB_SPLASH: return banner(420, 240, "Velmoran", "名片管理 · 人脉管理");
    case IDB_EXIT_PICTURE: return banner(290, 80, "Velmoran", "谢谢使用");
    case IDB_TREE_IMAGES: return strip(12);
    case IDB_FOLDER_IMAGES: return strip(4);
    default: return {};
    }
}

QIcon LoadResIcon(int id) {
    if (id != IDI_MAINFRAME)
        return {};
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawCard(p, QRectF(size * 0.05, size * 0.2, size * 0.9, size * 0.6), ink);
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QCursor LoadResCursor(int id) {
    return id == IDC_HAND_CURSOR ? QCursor(Qt::PointingHandCursor) : QCursor(Qt::ArrowCursor);
}
