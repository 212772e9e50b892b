#pragma once
// Pictures drawn in code that are no bitmap resource of their own.
#include <QImage>

// The option lists' picture strip: twelve 16 x 16 images.
inline constexpr int IDB_OPTION_LISTS = 9233;

// The picture a card without a photo shows: a grey head and shoulders.
QImage defaultPhotoPicture();
