#pragma once
// An image list cut from a bitmap strip: equal-width images side by side, the
// mask colour turned transparent.
#include <QIcon>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

struct CImageList {
    QSize imageSize;
    QList<QImage> images;

    // Overlay n (from 1) is the image overlays[n - 1], -1 for none: a row
    // whose state carries overlay n draws that image over its own.
    QList<int> overlays;

    int count() const { return static_cast<int>(images.size()); }
    QIcon icon(int index) const;
    void SetOverlayImage(int image, int overlay);
    // The image of an overlay, null for none.
    const QImage* OverlayImage(int overlay) const;
};

// 1 on success, 0 when the strip is missing or narrower than one image.
// The images are strip width / image width (whole images only), the strip's
// height high.
int CreateImageListFromBitmap(CImageList& list, const QImage& strip, QRgb maskColour,
                              int imageWidth);
int CreateImageListFromBitmap(CImageList& list, int bitmapId, QRgb maskColour, int imageWidth);
