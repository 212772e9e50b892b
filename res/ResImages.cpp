/*
 * Draws in code the pictures that the rest of the program asks for by resource id, and chooses the
 * dialog font and colours. LoadResBitmap sends each bitmap id to a private painter: the about
 * logo, the splash and exit banners, the image strips cut later by CreateImageListFromBitmap, and
 * the lunar calendar names. Unknown ids fall through to a null image. commandIcon finds a command
 * in kIcons, draws its glyph and then its badge on a 16-unit grid scaled to several sizes, and
 * adds 15/16-high copies for bars with non-square buttons. The only state shared between calls is
 * the constant colours and the icon table.
 */
#include "res/ResImages.h"
#include "res/ResPictures.h"

#include "platform/qt/GbkQt.h"
#include "res/resource.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace {

// Colours shared by the emblem, the strips and the command-icon cards; kPaper is also the fill of
// most card shapes below.
const QColor kInk(40, 52, 120);
const QColor kPaper(250, 250, 255);
const QColor kAccent(200, 60, 40);

// A business card with a face and three text lines, the program's emblem.
void drawCard(QPainter& p, const QRectF& r, const QColor& edge) {
    // The edge pen is a 24th of the card width, but never thinner than one pixel. The front logo
    // card (50 wide) gets about 2.08, and a 16-pixel icon card (14.4 wide) gets the floor of 1.
    p.setPen(QPen(edge, std::max(1.0, r.width() / 24)));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, r.width() / 12, r.width() / 12);
    // Every inner part is placed in units of a tenth of the width, so the face and the text bars
    // scale with r. The three bars start at 4.5u, sit 1.3u apart and are 4.5u, 3.5u and 2.5u long.
    const qreal u = r.width() / 10;
    p.setPen(Qt::NoPen);
    p.setBrush(edge);
    p.drawEllipse(QRectF(r.left() + u, r.top() + u * 1.2, u * 2.6, u * 2.6));
    for (int i = 0; i < 3; ++i)
        p.drawRect(
            QRectF(r.left() + u * 4.5, r.top() + u * (1.5 + i * 1.3), u * (4.5 - i), u * 0.6));
}

// The lighter back card is drawn first, so the ink card in front covers its lower part. The
// transparent ground lets the logo sit on any dialog colour.
QImage logo() {
    QImage image(60, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawCard(p, QRectF(10, 4, 46, 30), QColor(120, 140, 200));
    drawCard(p, QRectF(3, 24, 50, 34), kInk);
    return image;
}

// The gradient covers the whole image, so an opaque format is enough. The cards sit at the right
// and the text at the left, both sized from height and width.
QImage banner(int width, int height, const char* title, const char* subtitle) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(226, 232, 255));
    sky.setColorAt(1, QColor(150, 170, 230));
    p.fillRect(image.rect(), sky);
    // For the 420 x 240 splash this gives min(216, 126) = 126. For the 290 x 80 exit picture it
    // gives min(72, 87) = 72.
    const qreal cardW = std::min(height * 0.9, width * 0.3);
    drawCard(p, QRectF(width - cardW * 1.5, height * 0.12, cardW, cardW * 0.62),
             QColor(110, 130, 200));
    drawCard(p, QRectF(width - cardW * 1.2, height * 0.32, cardW, cardW * 0.62), kInk);
    QFont font = dialogFont();
    font.setBold(true);
    // The title is a fifth of the height or an eleventh of the width, whichever is smaller, and at
    // least 12 pixels. That is 38 for the splash (min(48, 38)) and 16 for the exit picture.
    font.setPixelSize(std::max(12, std::min(height / 5, width / 11)));
    p.setFont(font);
    p.setPen(kInk);
    // The text box starts 0.2 of the height from the left and ends short of the cards. For the
    // splash its width is 420 - 1.6 × 126 = 218.4.
    p.drawText(QRectF(height * 0.2, height * 0.1, width - cardW * 1.6, height * 0.4),
               Qt::AlignLeft | Qt::AlignVCenter, toQString(title));
    // A null subtitle leaves only the title; the lower band keeps the gradient.
    if (subtitle) {
        font.setBold(false);
        // A tenth of the height, but at least 10: the splash gets 24, and the exit picture gets 10
        // because 80 / 10 = 8 falls below the floor.
        font.setPixelSize(std::max(10, height / 10));
        p.setFont(font);
        p.setPen(kAccent);
        p.drawText(QRectF(height * 0.2, height * 0.5, width - cardW * 1.4, height * 0.3),
                   Qt::AlignLeft | Qt::AlignVCenter, toQString(subtitle));
    }
    return image;
}

// Draws one folder inside the 16-pixel cell whose left edge is x. The tab goes on top of the body.
// An open folder draws a body one pixel narrower and then a lighter flap that covers its lower
// part.
void drawFolder(QPainter& p, int x, const QColor& c, bool open) {
    p.setPen(c.darker(160));
    p.setBrush(c);
    p.drawRect(x + 1, 3, 6, 2);
    if (open) {
        p.drawRect(x + 1, 5, 12, 8);
        p.setBrush(c.lighter(125));
        p.drawPolygon(QPolygonF(
            {QPointF(x + 3, 8), QPointF(x + 15, 8), QPointF(x + 13, 13), QPointF(x + 1, 13)}));
    } else {
        p.drawRect(x + 1, 5, 13, 8);
    }
}

// The navigation trees' twelve pictures: all cards, recycle bin, a choice or
// city, recently changed, a root or province, a country, two folders, last
// search, new or unknown, a plain card, and the mark of the selected item.
QImage treeStrip() {
    // The strip is twelve 16-pixel cells side by side, and cell n starts at x = 16n. It is filled
    // with the mask colour so the image list can turn the ground transparent. No antialiasing is
    // set, so no edge pixel mixes with the mask colour; only the exact colour is removed.
    QImage image(16 * 12, 16, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kStripMaskColour));
    QPainter p(&image);
    const QColor blue(60, 120, 200), green(40, 150, 80), red(210, 50, 40), gold(225, 170, 30);
    // 0: a stack of cards
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(3, 2, 11, 8);
    p.drawRect(1, 5, 11, 8);
    p.drawLine(3, 8, 9, 8);
    p.drawLine(3, 10, 7, 10);
    // 1: recycle bin
    p.setPen(QColor(70, 70, 70));
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(16 + 3, 5, 9, 10);
    p.drawRect(16 + 2, 3, 11, 2);
    p.drawLine(16 + 6, 7, 16 + 6, 13);
    p.drawLine(16 + 9, 7, 16 + 9, 13);
    // 2: a choice or a city: a dot
    p.setPen(green.darker(150));
    p.setBrush(green);
    p.drawEllipse(32 + 4, 4, 7, 7);
    // 3: recently changed: a pencil over a card
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(48 + 1, 3, 10, 11);
    p.setPen(QPen(gold.darker(140), 2));
    p.drawLine(48 + 6, 12, 48 + 14, 3);
    // 4: a root or a province: a folder
    drawFolder(p, 64, QColor(120, 80, 180), false);
    // 5: a country: a globe
    p.setPen(blue.darker(150));
    p.setBrush(QColor(0, 150, 160));
    p.drawEllipse(80 + 2, 2, 11, 11);
    p.drawLine(80 + 2, 8, 80 + 13, 8);
    p.drawLine(80 + 7, 2, 80 + 7, 13);
    // 6, 7: folders
    drawFolder(p, 96, gold, false);
    drawFolder(p, 112, gold, true);
    // 8: last search: a magnifier
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(128 + 2, 2, 8, 8);
    p.drawLine(128 + 9, 9, 128 + 14, 14);
    // 9: new or unknown: a star outline
    p.setPen(blue.darker(130));
    p.setBrush(QColor(210, 230, 255));
    QPolygonF star;
    // Ten points alternate between radius 7 (even k, the tips) and 3, stepping 36 degrees from -90
    // degrees. Because screen y grows downward, the first tip points straight up from the centre
    // (152, 8.5).
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 5;
        const double r = k % 2 ? 3.0 : 7.0;
        star << QPointF(144 + 8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.drawPolygon(star);
    // 10: a card
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(160 + 1, 3, 13, 10);
    p.drawLine(160 + 4, 6, 160 + 11, 6);
    // 11: important / selected: a red flag
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.drawLine(176 + 3, 1, 176 + 3, 15);
    p.setPen(red.darker(140));
    p.setBrush(red);
    p.drawPolygon(QPolygonF({QPointF(176 + 4, 2), QPointF(176 + 14, 5), QPointF(176 + 4, 9)}));
    return image;
}

// The folder tree's four pictures: unused, a folder, an open folder, and
// the folder of the cards with no known folder.
QImage folderStrip() {
    // Cell 0 is left as pure mask colour, so it comes out fully transparent.
    QImage image(16 * 4, 16, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kStripMaskColour));
    QPainter p(&image);
    const QColor gold(225, 170, 30);
    drawFolder(p, 16, gold, false);
    drawFolder(p, 32, gold, true);
    // The grey folder in the last cell gets a question mark drawn over its body just below.
    drawFolder(p, 48, QColor(160, 160, 160), false);
    p.setPen(QColor(60, 60, 60));
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(48 + 1, 5, 13, 8), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

// Two characters stacked in 8 x 16 pixels, black on white, each in its own
// 8 x 8 square: a lunar day or month name of the calendar's cells.
QImage stackedPair(const char* gbkPair) {
    // No antialiasing keeps the 8-pixel characters pure black on white. Only the first two
    // characters are drawn; a one-character string leaves the lower square white.
    QImage image(8, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString pair = toQString(gbkPair);
    QPainter p(&image);
    QFont font = dialogFont();
    font.setPixelSize(8);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < 2 && i < pair.size(); ++i)
        p.drawText(QRect(0, 8 * i, 8, 8), Qt::AlignCenter, pair.mid(i, 1));
    return image;
}

// The two ranges are contiguous from their first ids. For example, IDB_LUNAR_DAY1 + 14 draws the
// fifteenth day entry, and IDB_LUNAR_MONTH1 + 11 draws the last month entry. Any other id gives a
// null image, and that becomes LoadResBitmap's result for unknown ids.
QImage lunarNameImage(int id) {
    static const char* const kDays[30] = {
        "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
        "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
        "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
    // The eleventh and twelfth months by their own names, which no day has.
    static const char* const kMonths[12] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                            "七月", "八月", "九月", "十月", "冬月", "腊月"};
    if (id >= IDB_LUNAR_DAY1 && id < IDB_LUNAR_DAY1 + 30)
        return stackedPair(kDays[id - IDB_LUNAR_DAY1]);
    if (id >= IDB_LUNAR_MONTH1 && id < IDB_LUNAR_MONTH1 + 12)
        return stackedPair(kMonths[id - IDB_LUNAR_MONTH1]);
    return {};
}

} // namespace

// setFamilies makes Qt try the families in list order. The serif style hint guides the choice when
// none of them is installed. The font is 10 points.
QFont dialogFont() {
    QFont font;
    // A Song face where one is installed, else the sans CJK faces.
    font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setStyleHint(QFont::Serif);
    font.setPointSize(10);
    return font;
}

// The application font is set first, so dialogs get the same face as the palette change below. The
// palette starts from the current application palette, so roles not set here keep the theme's
// values. It is installed only for QDialog and widgets inheriting it.
void installDialogLook() {
    QApplication::setFont(dialogFont());
    // Dialogs keep their own light colours in dark themes too, so their
    // fields and buttons are always dark text on a light ground.
    QPalette p = QApplication::palette();
    const QColor lavender(224, 224, 255);
    // Active and inactive windows get the same colours, so a dialog looks the same when it loses
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, lavender);
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::AlternateBase, QColor(240, 240, 255));
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::Button, QColor(240, 240, 240));
        p.setColor(group, QPalette::ButtonText, Qt::black);
    }
    // Disabled widgets keep the same light grounds, and only their text turns grey (128, 128,
    // 128).
    p.setColor(QPalette::Disabled, QPalette::Window, lavender);
    p.setColor(QPalette::Disabled, QPalette::Base, lavender);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(240, 240, 240));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    QApplication::setPalette(p, "QDialog");
}

namespace {

// The option lists' pictures, one per kind of list: 0 contact ways, 1 people,
// 2 a person and a company, 3 interests, 4 own relation, 5 own category, 6-8
// the three custom categories, 9-11 spare.
QImage optionListsStrip() {
    // Drawn smooth on a transparent ground: an edge blended with the mask
    // colour would stay a pink halo, as only the exact mask colour goes.
    QImage image(16 * 12, 16, QImage::Format_ARGB32_Premultiplied);
    // The image is premultiplied ARGB, starting fully transparent, and antialiasing is on. The
    // soft edges need the transparent ground explained above.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(60, 120, 200), green(40, 150, 80), red(210, 50, 40), gold(225, 170, 30);
    // Draws a figure s wide with its top-left at (x, y). The head is a 0.4s circle centred at the
    // top. The body is the upper half of an s by 0.9s ellipse starting 0.45s down: drawChord
    // counts angles in sixteenths of a degree from three o'clock, so 0 to 180 × 16 is the top
    // half.
    auto person = [&p](qreal x, qreal y, qreal s, const QColor& c) {
        p.setPen(c.darker(150));
        p.setBrush(c);
        p.drawEllipse(QRectF(x + s * 0.3, y, s * 0.4, s * 0.4));
        p.drawChord(QRectF(x, y + s * 0.45, s, s * 0.9), 0, 180 * 16);
    };
    // 0: a speech bubble
    p.setPen(blue.darker(150));
    p.setBrush(QColor(220, 235, 255));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
    p.drawPolygon(QPolygonF({QPointF(4, 11.5), QPointF(4, 14.5), QPointF(7.5, 11.5)}));
    // 1: two people
    person(16 + 0.5, 2, 9, green);
    // The second figure is drawn after the first and sits lower and to the right, so it overlaps
    // in front.
    person(16 + 6.5, 4, 9, blue);
    // 2: a person before a building
    p.setPen(kInk);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(32 + 7.5, 1.5, 7, 13));
    for (int r = 0; r < 3; ++r)
        p.fillRect(QRectF(32 + 9.5, 3.5 + r * 3.5, 3, 1.5), kInk);
    person(32 + 0.5, 4, 9, green);
    // 3: a heart
    p.setPen(red.darker(140));
    p.setBrush(red);
    // Two cubic curves run from the bottom point (56, 14) up to the notch at (56, 5) and back
    // down. They mirror each other about the cell's middle column.
    QPainterPath heart;
    heart.moveTo(48 + 8, 14);
    heart.cubicTo(48 + 1, 9, 48 + 1, 2, 48 + 8, 5);
    heart.cubicTo(48 + 15, 2, 48 + 15, 9, 48 + 8, 14);
    p.drawPath(heart);
    // 4: a star
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Here the angle starts at +90 degrees and y subtracts the sine, so the first tip again
        // points up. The tips have radius 7.5 and the inner corners 3.2.
        const qreal r = (i % 2 == 0) ? 7.5 : 3.2, a = M_PI / 2 + i * M_PI / 5;
        star << QPointF(64 + 8 + r * std::cos(a), 8.5 - r * std::sin(a));
    }
    p.setPen(gold.darker(150));
    p.setBrush(gold);
    p.drawPolygon(star);
    // 5-8: tags, plain and numbered for the custom categories
    const QColor tagColours[4] = {QColor(120, 80, 180), blue, green, red};
    // i from 0 to 3 fills cells 5 to 8, at x = 80, 96, 112 and 128. Tag 0 gets a white hole. Tags
    // 1 to 3 carry the digits 1, 2 and 3 for the three custom categories.
    for (int i = 0; i < 4; ++i) {
        const qreal x = 16 * (5 + i);
        p.setPen(tagColours[i].darker(150));
        p.setBrush(tagColours[i]);
        p.drawPolygon(QPolygonF({QPointF(x + 1.5, 3.5), QPointF(x + 10, 3.5), QPointF(x + 14.5, 8),
                                 QPointF(x + 10, 12.5), QPointF(x + 1.5, 12.5)}));
        p.setPen(Qt::white);
        if (i == 0) {
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(x + 10, 7, 2, 2));
        } else {
            // The bold 9-pixel font stays set on the painter after the loop; nothing later in this
            // strip draws text.
            QFont f = p.font();
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(x + 1, 3, 10, 10), Qt::AlignCenter, QString::number(i));
        }
    }
    // 9-11: a note, a folder of lists, a gear
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(QRectF(144 + 2.5, 1.5, 11, 13));
    for (int r = 0; r < 3; ++r)
        p.drawLine(QPointF(144 + 4.5, 5 + r * 3), QPointF(144 + 11.5, 5 + r * 3));
    p.setBrush(gold);
    p.drawRect(QRectF(160 + 1.5, 4.5, 13, 9));
    p.drawRect(QRectF(160 + 1.5, 2.5, 6, 2));
    p.setBrush(QColor(150, 150, 160));
    p.drawEllipse(QRectF(176 + 2, 2, 12, 12));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(176 + 5.5, 5.5, 5, 5));
    return image;
}

} // namespace

// The shoulder chord's rectangle runs to y = 204, past the 150-pixel bottom, so the shoulders are
// cut off by the image edge.
QImage defaultPhotoPicture() {
    QImage image(120, 150, QImage::Format_RGB32);
    image.fill(QColor(236, 238, 244));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(172, 178, 196));
    p.drawEllipse(QRectF(36, 22, 48, 54));
    p.drawChord(QRectF(12, 84, 96, 120), 0, 180 * 16);
    p.setPen(QColor(200, 204, 216));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one so the one-pixel border falls on the last row and column
    // instead of outside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

// Painted pictures are made fresh on each call. The four handle ids are loaded from the Qt
// resource system, with the decimal id as the file name. Any other id goes to lunarNameImage,
// which returns a null image if the id is not in its ranges.
QImage LoadResBitmap(int id) {
    switch (id) {
    case IDB_ABOUT_LOGO: return logo();
    case IDB_SPLASH: return banner(420, 240, "Velmoran", "名片管理 · 人脉管理");
    case IDB_EXIT_PICTURE: return banner(290, 80, "Velmoran", "谢谢使用");
    case IDB_TREE_IMAGES: return treeStrip();
    case IDB_FOLDER_IMAGES: return folderStrip();
    case IDB_OPTION_LISTS: return optionListsStrip();
    case IDB_HANDLE_LEFT:
    case IDB_HANDLE_RIGHT:
    case IDB_HANDLE_UP:
    case IDB_HANDLE_DOWN: return QImage(QStringLiteral(":/bitmaps/%1").arg(id));
    default: return lunarNameImage(id);
    }
}

// Returns an empty array for any id.
QByteArray LoadResToolbar(int) {
    // The program's command pictures are drawn by commandIcon; no toolbar
    // resource maps commands to bitmap strips.
    return {};
}

// Four sizes go into one icon, so Qt can pick the nearest size for the window, the task bar or the
// tray. Any other id gets a null icon.
QIcon LoadResIcon(int id) {
    // The window and the tray show the same card picture.
    if (id != IDI_MAINFRAME && id != IDI_APPTRAY)
        return {};
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The card takes 0.9 of the width and 0.6 of the height, centred. At 16 pixels it is 14.4
        // × 9.6 at (0.8, 3.2).
        drawCard(p, QRectF(size * 0.05, size * 0.2, size * 0.9, size * 0.6), kInk);
        // The painter is ended before the image is converted, so the pixmap holds the finished
        // drawing.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Any id other than the hand cursor's gets the ordinary arrow.
QCursor LoadResCursor(int id) {
    return id == IDC_HAND_CURSOR ? QCursor(Qt::PointingHandCursor) : QCursor(Qt::ArrowCursor);
}

// Toolbar and button pictograms. Each is drawn on a 16-unit grid and scaled,
// so the 16-pixel and the high-DPI sizes come from one drawing; 1-unit pens
// sit on half units to stay sharp at 16 pixels.
namespace {

// Each glyph is the main picture of one or more commands. A badge is a small sign added in the
// lower-right quarter.
enum class Glyph {
    Save,
    Print,
    About,
    Help,
    NavPane,
    DetailPane,
    Refresh,
    Theme,
    Search,
    Locate,
    AdvSearch,
    PersCard,
    UnitCard,
    CardCopy,
    Sms,
    Mail,
    Web,
    Record,
    Birthday,
    Settings,
    Region,
    Merge,
    Backup,
    Move
};
enum class Badge { None, Add, Remove, Edit, Find, Resend, Link };

// Binds one command id to its glyph and badge.
struct IconDef {
    int command;
    Glyph glyph;
    Badge badge;
};

// findIcon scans this table in order and returns the first match. A command that is not listed
// gets no icon. Several commands share a glyph and differ only by badge, or not at all, such as
// the three theme commands.
const IconDef kIcons[] = {
    {ID_FILE_SAVE, Glyph::Save, Badge::None},
    {ID_FILE_PRINT, Glyph::Print, Badge::None},
    {ID_APP_ABOUT, Glyph::About, Badge::None},
    {ID_HELP_TOPICS, Glyph::Help, Badge::None},
    {ID_TOGGLE_NAVIGATION, Glyph::NavPane, Badge::None},
    {ID_TOGGLE_DETAILS, Glyph::DetailPane, Badge::None},
    {ID_REFRESH, Glyph::Refresh, Badge::None},
    {ID_THEME_STUDIO2010, Glyph::Theme, Badge::None},
    {ID_THEME_OFFICE2010_BLACK, Glyph::Theme, Badge::None},
    {ID_THEME_OFFICE2010_BLUE, Glyph::Theme, Badge::None},
    {ID_QUICK_SEARCH, Glyph::Search, Badge::None},
    {ID_QUICK_LOCATE, Glyph::Locate, Badge::None},
    {ID_ADVANCED_SEARCH, Glyph::AdvSearch, Badge::None},
    {ID_ADD_PERS_CARD, Glyph::PersCard, Badge::Add},
    {ID_ADD_UNIT_CARD, Glyph::UnitCard, Badge::Add},
    {ID_DELETE_PERS_CARD, Glyph::PersCard, Badge::Remove},
    {ID_DELETE_UNIT_CARD, Glyph::UnitCard, Badge::Remove},
    {ID_EDIT_PERS_CARD, Glyph::PersCard, Badge::Edit},
    {ID_EDIT_UNIT_CARD, Glyph::UnitCard, Badge::Edit},
    {ID_ADD_PERS_CARD_COPY, Glyph::CardCopy, Badge::Add},
    {ID_ADD_UNIT_CARD_COPY, Glyph::CardCopy, Badge::Add},
    {ID_FIND_PERS_CARDS_OF_SMS, Glyph::PersCard, Badge::Find},
    {ID_FIND_UNIT_CARDS_OF_SMS, Glyph::UnitCard, Badge::Find},
    {ID_FIND_RELATED_PERS_CARDS, Glyph::PersCard, Badge::Link},
    {ID_FIND_RELATED_UNIT_CARDS, Glyph::UnitCard, Badge::Link},
    {ID_DELETE_SMS, Glyph::Sms, Badge::Remove},
    {ID_SEND_NEW_SMS, Glyph::Sms, Badge::None},
    {ID_RESEND_SMS, Glyph::Sms, Badge::Resend},
    {ID_MAIL_PERS_CARDS, Glyph::Mail, Badge::None},
    {ID_MAIL_UNIT_CARDS, Glyph::Mail, Badge::None},
    {ID_OPEN_PERS_CARD_WEBSITE, Glyph::Web, Badge::None},
    {ID_OPEN_UNIT_CARD_WEBSITE, Glyph::Web, Badge::None},
    {ID_ADD_PERS_COMM_RECORD, Glyph::Record, Badge::None},
    {ID_ADD_UNIT_COMM_RECORD, Glyph::Record, Badge::None},
    {ID_BIRTHDAY_REMINDER, Glyph::Birthday, Badge::None},
    {ID_SYSTEM_OPTIONS, Glyph::Settings, Badge::None},
    {ID_REGION_SETTINGS, Glyph::Region, Badge::None},
    {ID_MERGE_CARDS, Glyph::Merge, Badge::None},
    {ID_BACKUP_ALL, Glyph::Backup, Badge::None},
    {ID_MOVE_PERS_CARDS, Glyph::Move, Badge::None},
    {ID_MOVE_UNIT_CARDS, Glyph::Move, Badge::None},
};

// Colours of the command icons, separate from the strip colours above.
const QColor kOutline(60, 66, 84);
const QColor kBlue(52, 110, 200);
const QColor kGreen(46, 150, 70);
const QColor kRed(205, 55, 45);
const QColor kAmber(232, 170, 40);

// Round caps and joins keep short strokes and corners soft when the 16-unit drawing is scaled up.
// The default width is one unit.
QPen pen(const QColor& c, qreal w = 1) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The plain card shared by the card glyphs, with a 1.5-unit corner radius.
void card(QPainter& p, const QRectF& r) {
    p.setPen(pen(kOutline));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 1.5, 1.5);
}

// The card starts on half units, so its one-unit outline lands on pixel centres at 16 pixels. A
// blue head-and-shoulders sits at the left and two grey text bars at the right.
void personCard(QPainter& p) {
    card(p, QRectF(0.5, 2.5, 14, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(2.5, 4, 3.5, 3.5));
    p.drawRoundedRect(QRectF(2, 7.5, 4.5, 3.5), 1.5, 1.5);
    p.setBrush(kOutline.lighter(160));
    p.drawRect(QRectF(8, 5, 5, 1));
    p.drawRect(QRectF(8, 7.5, 4, 1));
}

// Same card and text bars as personCard, with an amber building and a two-by-two grid of paper
// windows in place of the person.
void unitCard(QPainter& p) {
    card(p, QRectF(0.5, 2.5, 14, 10));
    p.setPen(pen(QColor(150, 90, 40)));
    p.setBrush(kAmber);
    p.drawRect(QRectF(2.5, 4.5, 4, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRect(QRectF(3.5 + col * 1.5, 5.5 + row * 2, 1, 1));
    p.setBrush(kOutline.lighter(160));
    p.drawRect(QRectF(8, 5, 5, 1));
    p.drawRect(QRectF(8, 7.5, 4, 1));
}

// The handle is drawn first, so the lens covers its inner end. It runs along the diagonal from
// 0.72 of the radius to 2.2 times that. For Search's 9-unit lens centred at (6, 6): d = 3.24, so
// the handle goes from (9.24, 9.24) to about (13.1, 13.1).
void magnifier(QPainter& p, const QRectF& lens, qreal handle) {
    p.setPen(pen(QColor(120, 80, 40), handle));
    const QPointF c = lens.center();
    const qreal d = lens.width() / 2 * 0.72;
    p.drawLine(QPointF(c.x() + d, c.y() + d), QPointF(c.x() + d * 2.2, c.y() + d * 2.2));
    p.setPen(pen(kOutline, 1.2));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(lens);
}

// An outlined frame with a two-unit blue title bar inside the outline. The pane glyphs add their
// panes on top.
void window(QPainter& p) {
    p.setPen(pen(kOutline));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(2, 3, 12, 2));
}

// Draws a filled triangle whose tip is 2.5 × dir beyond tip. Its base, 5 long, crosses tip at
// right angles, since n is dir turned a quarter turn. The length of dir scales the triangle; the
// callers pass unit vectors.
void arrowHead(QPainter& p, QPointF tip, QPointF dir, const QColor& c) {
    const QPointF n(-dir.y(), dir.x());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({tip + dir * 2.5, tip + n * 2.5, tip - n * 2.5}));
}

// Badges fill the 8 × 8 lower-right quarter of the grid and are drawn after the glyph. The white
// halo is half a unit larger than that quarter, and the coloured discs are half a unit smaller, so
// a white ring shows between them.
void drawBadge(QPainter& p, Badge badge) {
    if (badge == Badge::None)
        return;
    const QRectF r(8, 8, 8, 8);
    const QPointF c = r.center();
    // A white halo keeps the badge readable over the card beneath it.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    switch (badge) {
    case Badge::Add:
        p.setBrush(kGreen);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(pen(Qt::white, 1.5));
        // The plus arms reach two units from the centre (12, 12); the cross below uses 1.6 on each
        // axis.
        p.drawLine(QPointF(c.x() - 2, c.y()), QPointF(c.x() + 2, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 2), QPointF(c.x(), c.y() + 2));
        break;
    case Badge::Remove:
        p.setBrush(kRed);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(pen(Qt::white, 1.5));
        p.drawLine(QPointF(c.x() - 1.6, c.y() - 1.6), QPointF(c.x() + 1.6, c.y() + 1.6));
        p.drawLine(QPointF(c.x() - 1.6, c.y() + 1.6), QPointF(c.x() + 1.6, c.y() - 1.6));
        break;
    case Badge::Edit:
        // The pencil is a thick brown stroke with a thinner amber core drawn over it, plus a dark
        // point at (9, 15) for the tip.
        p.setPen(pen(QColor(150, 90, 40), 2.2));
        p.drawLine(QPointF(9.5, 14.5), QPointF(14.5, 9.5));
        p.setPen(pen(kAmber, 1.2));
        p.drawLine(QPointF(10, 14), QPointF(14, 10));
        p.setPen(pen(kOutline, 1.2));
        p.drawPoint(QPointF(9, 15));
        break;
    case Badge::Find: magnifier(p, QRectF(8.5, 8.5, 4.5, 4.5), 1.8); break;
    case Badge::Resend:
        p.setPen(pen(kGreen, 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt arcs run counterclockwise from three o'clock in sixteenths of a degree. Starting at
        // the top (90 degrees) and sweeping 270 leaves the top-right quarter open. The arrowhead
        // sits at the arc's top point (12, 9.5) and points right into that gap.
        p.drawArc(QRectF(9.5, 9.5, 5, 5), 90 * 16, 270 * 16);
        arrowHead(p, QPointF(12, 9.5), QPointF(1, 0), kGreen);
        break;
    case Badge::Link:
        p.setPen(pen(kBlue, 1.4));
        p.setBrush(Qt::NoBrush);
        // Two offset rounded rectangles overlap like chain links.
        p.drawRoundedRect(QRectF(8.5, 10, 4, 2.5), 1.2, 1.2);
        p.drawRoundedRect(QRectF(11.5, 12, 4, 2.5), 1.2, 1.2);
        break;
    // Badge::None returned earlier; the case only completes the switch.
    case Badge::None: break;
    }
}

// Each case sets its own pen and brush, so cases do not depend on the painter state left by
// others. Only Theme uses swatch; an invalid colour gives a grey-blue palette.
void drawGlyph(QPainter& p, Glyph glyph, const QColor& swatch) {
    switch (glyph) {
    case Glyph::Save:
        p.setPen(pen(kBlue.darker(150)));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
        p.setPen(Qt::NoPen);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(kBlue.darker(130));
        p.drawRect(QRectF(9, 3, 2, 3));
        p.setBrush(QColor(210, 215, 225));
        p.drawRect(QRectF(4, 9.5, 8, 5));
        break;
    case Glyph::Print:
        p.setPen(pen(kOutline));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(150, 156, 170));
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        p.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawRect(QRectF(11.5, 7, 1.5, 1.5));
        break;
    case Glyph::About:
    case Glyph::Help: {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::white);
        // About and Help share the blue disc. About adds a dot and a bar; Help adds a curved
        // stroke and a dot.
        if (glyph == Glyph::About) {
            p.drawEllipse(QRectF(7, 3.2, 2, 2));
            p.drawRect(QRectF(7, 6.5, 2, 6));
        } else {
            p.setPen(pen(Qt::white, 1.8));
            p.setBrush(Qt::NoBrush);
            QPainterPath q;
            q.moveTo(5.8, 6);
            q.cubicTo(5.8, 3, 10.4, 3, 10.4, 5.8);
            q.cubicTo(10.4, 7.6, 8, 7.6, 8, 9.6);
            p.drawPath(q);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(7, 11, 2, 2));
        }
        break;
    }
    case Glyph::NavPane:
    case Glyph::DetailPane:
        window(p);
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber);
        // The amber pane is a left column for the navigation pane and a bottom band for the
        // details pane.
        p.drawRect(glyph == Glyph::NavPane ? QRectF(2, 5, 4, 8) : QRectF(2, 9.5, 12, 3.5));
        p.setPen(pen(kOutline.lighter(170)));
        p.drawLine(QPointF(8, 7.5), QPointF(12, 7.5));
        break;
    case Glyph::Refresh:
        p.setPen(pen(kGreen, 1.8));
        p.setBrush(Qt::NoBrush);
        // Two 140-degree arcs on a radius of 5.5 around (8, 8) leave gaps near three and nine
        // o'clock. The arc starting at 20 degrees begins near (13.2, 6.1), where the arrowhead
        // points down. The one at 200 degrees begins near (2.8, 9.9), where it points up. Both
        // arrows follow a clockwise turn.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 20 * 16, 140 * 16);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 200 * 16, 140 * 16);
        arrowHead(p, QPointF(13, 6.5), QPointF(0, 1), kGreen);
        arrowHead(p, QPointF(3, 9.5), QPointF(0, -1), kGreen);
        break;
    case Glyph::Theme: {
        QPainterPath palette;
        palette.addEllipse(QRectF(1, 2, 14, 12));
        QPainterPath thumb;
        thumb.addEllipse(QRectF(9, 8.5, 3, 3));
        const QColor c = swatch.isValid() ? swatch : QColor(0xb4, 0xbc, 0xd6);
        p.setPen(pen(c.darker(170)));
        p.setBrush(c);
        // The thumb hole is subtracted from the palette shape, so it is truly empty and the
        // outline runs round it.
        p.drawPath(palette.subtracted(thumb));
        p.setPen(Qt::NoPen);
        const QColor dots[] = {kRed, kAmber, kGreen, QColor(60, 120, 230)};
        const QPointF at[] = {{4.5, 7}, {6.5, 4.3}, {10, 4.3}, {5, 10.3}};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 1.5, 1.5);
        }
        break;
    }
    case Glyph::Search: magnifier(p, QRectF(1.5, 1.5, 9, 9), 2.6); break;
    case Glyph::Locate:
        p.setPen(pen(kRed, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        // The crosshair ticks reach past the circle to the grid edges at 0.5 and 15.5.
        p.drawLine(QPointF(8, 0.5), QPointF(8, 4.5));
        p.drawLine(QPointF(8, 11.5), QPointF(8, 15.5));
        p.drawLine(QPointF(0.5, 8), QPointF(4.5, 8));
        p.drawLine(QPointF(11.5, 8), QPointF(15.5, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
        break;
    case Glyph::AdvSearch:
        p.setPen(pen(kOutline));
        p.setBrush(kPaper);
        p.drawRect(QRectF(5.5, 0.5, 10, 13));
        p.setPen(pen(kBlue));
        for (qreal y : {3.5, 6.5, 9.5})
            p.drawLine(QPointF(8, y), QPointF(13.5, y));
        magnifier(p, QRectF(1, 6, 6.5, 6.5), 2.2);
        break;
    case Glyph::PersCard: personCard(p); break;
    case Glyph::UnitCard: unitCard(p); break;
    case Glyph::CardCopy:
        card(p, QRectF(2.5, 0.5, 13, 9));
        // The person card is shifted down and left in front of the back card. save and restore
        // undo the shift, so the badge drawn afterwards lands in its usual place.
        p.save();
        p.translate(-0.5, 2.5);
        personCard(p);
        p.restore();
        break;
    case Glyph::Sms: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
        QPainterPath tail;
        tail.moveTo(4, 11);
        tail.lineTo(3.5, 14.5);
        tail.lineTo(8, 11);
        tail.closeSubpath();
        p.setPen(pen(kGreen.darker(140)));
        p.setBrush(kGreen);
        // Uniting the bubble and the tail gives one outline with no line where they join.
        p.drawPath(bubble.united(tail));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (qreal x : {5.0, 8.0, 11.0})
            p.drawEllipse(QPointF(x, 7), 1, 1);
        break;
    }
    case Glyph::Mail:
        p.setPen(pen(kOutline));
        p.setBrush(QColor(255, 244, 210));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{1.5, 3.5}, {8, 9}, {14.5, 3.5}}));
        break;
    case Glyph::Web:
        p.setPen(pen(kBlue.darker(140)));
        p.setBrush(QColor(120, 180, 240));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
        break;
    case Glyph::Record:
        p.setPen(pen(kOutline));
        p.setBrush(QColor(255, 240, 170));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(pen(kBlue.lighter(130)));
        for (qreal y : {5.5, 8.5, 11.5})
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        p.setPen(pen(kRed, 1.2));
        for (qreal x : {5.0, 8.0, 11.0})
            p.drawLine(QPointF(x, 0.5), QPointF(x, 2.5));
        break;
    case Glyph::Birthday:
        p.setPen(pen(QColor(170, 60, 110)));
        p.setBrush(QColor(240, 150, 190));
        p.drawRect(QRectF(2.5, 8.5, 11, 6));
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 8.5, 11, 2));
        p.setPen(pen(kBlue, 1.5));
        p.drawLine(QPointF(8, 4.5), QPointF(8, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber);
        p.drawEllipse(QRectF(6.8, 0.8, 2.4, 3.4));
        break;
    case Glyph::Settings: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 128, 145));
        p.save();
        p.translate(8, 8);
        // The painter is moved to the gear centre and turned 45 degrees after each tooth, so eight
        // teeth go round the circle. restore brings back the unturned grid before the body and
        // hole are drawn.
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.3, -7.5, 2.6, 3));
            p.rotate(45);
        }
        p.restore();
        p.drawEllipse(QPointF(8, 8), 5.2, 5.2);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    }
    case Glyph::Region: {
        QPainterPath pin;
        pin.moveTo(8, 15);
        // Two mirrored cubic curves run from the bottom tip (8, 15) to the top (8, 1) and back.
        pin.cubicTo(2, 8, 2.5, 1, 8, 1);
        pin.cubicTo(13.5, 1, 14, 8, 8, 15);
        p.setPen(pen(kRed.darker(150)));
        p.setBrush(kRed);
        p.drawPath(pin);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 6), 2.2, 2.2);
        break;
    }
    case Glyph::Merge:
        card(p, QRectF(0.5, 0.5, 6, 4.5));
        card(p, QRectF(0.5, 11, 6, 4.5));
        card(p, QRectF(9.5, 5.5, 6, 5));
        p.setPen(pen(kGreen, 1.5));
        // Lines from the two small cards on the left meet at (7, 8), and the arrowhead there
        // points right into the larger card.
        p.drawLine(QPointF(4, 5.5), QPointF(7, 8));
        p.drawLine(QPointF(4, 10.5), QPointF(7, 8));
        arrowHead(p, QPointF(7.2, 8), QPointF(1, 0), kGreen);
        break;
    case Glyph::Backup:
        p.setPen(pen(QColor(140, 90, 40)));
        p.setBrush(QColor(210, 160, 90));
        p.drawRect(QRectF(1.5, 6.5, 13, 8));
        p.drawRect(QRectF(0.5, 4.5, 15, 2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(5.5, 8.5, 5, 2));
        p.setPen(pen(kBlue, 1.8));
        p.drawLine(QPointF(8, 0.5), QPointF(8, 2.5));
        arrowHead(p, QPointF(8, 2.5), QPointF(0, 1), kBlue);
        break;
    case Glyph::Move:
        p.setPen(pen(QColor(170, 120, 20)));
        p.setBrush(kAmber);
        p.drawRect(QRectF(0.5, 4.5, 12, 9));
        p.drawRect(QRectF(0.5, 3, 5, 1.5));
        // A wide white stroke under the green one gives the arrow a white border against the amber
        // folder.
        p.setPen(pen(Qt::white, 3.2));
        p.drawLine(QPointF(6, 9), QPointF(11, 9));
        p.setPen(pen(kGreen, 1.8));
        p.drawLine(QPointF(6, 9), QPointF(11, 9));
        arrowHead(p, QPointF(11.5, 9), QPointF(1, 0), kGreen);
        break;
    }
}

// A linear scan over kIcons; nullptr means the command has no picture.
const IconDef* findIcon(int command) {
    for (const IconDef& s : kIcons)
        if (s.command == command)
            return &s;
    return nullptr;
}

// The picture fifteen sixteenths as high, for a bar whose pictures are
// 16 x 15: the square drawing less its emptier edge row, so that nothing is
// scaled and the lines stay sharp.
QImage lowered(const QImage& square) {
    // cut is one grid unit in pixels: 1 for 16, 2 for 32. ink counts the pixels that are not fully
    // transparent in a band of cut rows.
    const int cut = square.height() / 16;
    const auto ink = [&square, cut](int top) {
        int painted = 0;
        for (int y = top; y < top + cut; ++y)
            for (int x = 0; x < square.width(); ++x)
                painted += qAlpha(square.pixel(x, y)) != 0;
        return painted;
    };
    // The top band is dropped when it has no more ink than the bottom band, so ties drop the top.
    // Either way the result is cut rows shorter: 16 becomes 15, and 32 becomes 30.
    const bool dropTop = ink(0) <= ink(square.height() - cut);
    return square.copy(0, dropTop ? cut : 0, square.width(), square.height() - cut);
}

} // namespace

// An unlisted command gives a null icon.
QIcon commandIcon(int commandId, const QColor& swatch) {
    const IconDef* def = findIcon(commandId);
    if (!def)
        return {};
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The 16-unit drawing is scaled to the pixel size, for example by 1.5 at 24, so each size
        // is drawn sharp instead of resampled.
        p.scale(size / 16.0, size / 16.0);
        drawGlyph(p, def->glyph, swatch);
        drawBadge(p, def->badge);
        // The painter must end before the image is converted and before lowered reads its pixels.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
        // The 16 × 15 and 32 × 30 copies are added beside the square ones, so a bar asking for
        // those sizes gets a picture that needs no scaling.
        if (size == 16 || size == 32)
            icon.addPixmap(QPixmap::fromImage(lowered(image)));
    }
    return icon;
}
