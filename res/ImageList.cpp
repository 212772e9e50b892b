/*
 * Cuts a horizontal bitmap strip into equal-width frames, makes one mask colour transparent, and
 * keeps a table of overlay slots 1 to 15 that each name an image index.
 */
#include "res/ImageList.h"

#include "res/ResImages.h"

#include <QPixmap>

QIcon CImageList::icon(int index) const {
    if (index < 0 || index >= count())
        return {};
    return QIcon(QPixmap::fromImage(images[index]));
}

void CImageList::SetOverlayImage(int image, int overlay) {
    if (overlay < 1 || overlay > 15)
        return;
    // Grows the table with -1, meaning no image, until the slot exists: setting slot 3 first gives
    // [-1, -1, image].
    while (overlays.size() < overlay)
        overlays.append(-1);
    overlays[overlay - 1] = image;
}

const QImage* CImageList::OverlayImage(int overlay) const {
    if (overlay < 1 || overlay > overlays.size())
        return nullptr;
    const int image = overlays[overlay - 1];
    // The index is checked here, not when it is set, so a slot naming an image the list lacks
    // gives null.
    return image >= 0 && image < count() ? &images[image] : nullptr;
}

int CreateImageListFromBitmap(CImageList& list, const QImage& strip, QRgb maskColour,
                              int imageWidth) {
    // On bad input list keeps its old contents and 0 is returned.
    if (strip.isNull() || imageWidth <= 0 || strip.width() < imageWidth)
        return 0;
    QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides, so a pixel matches on its RGB alone.
    const QRgb key = maskColour | 0xFF000000u;
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = qRgba(0, 0, 0, 0);
    }
    CImageList made;
    made.imageSize = QSize(imageWidth, source.height());
    // Columns past the last whole frame are dropped: a 50-pixel strip with 16-pixel frames gives 3
    // images.
    const int count = source.width() / imageWidth;
    for (int i = 0; i < count; ++i)
        made.images.append(source.copy(i * imageWidth, 0, imageWidth, source.height()));
    list = std::move(made);
    return 1;
}

int CreateImageListFromBitmap(CImageList& list, int bitmapId, QRgb maskColour, int imageWidth) {
    return CreateImageListFromBitmap(list, LoadResBitmap(bitmapId), maskColour, imageWidth);
}
