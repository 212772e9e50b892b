#pragma once
// The program's own pictures, drawn in code: the logo, the splash picture,
// the exit banner, the tree image strips and the application icon; the
// splitter handle bitmaps are embedded files.
#include <QByteArray>
#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QRgb>

// Image strips put this colour where the picture is transparent; a strip
// drawn smooth is transparent there itself.
inline constexpr QRgb kStripMaskColour = qRgb(255, 0, 255);

// A null image for an id the program has no bitmap for.
QImage LoadResBitmap(int id);
// The bytes of a toolbar resource: version, image width, image height and
// item count, then the items' command ids (0 for a gap), 16 bits each, low
// byte first. Empty for an id the program has no toolbar for.
QByteArray LoadResToolbar(int id);
QIcon LoadResIcon(int id);
QCursor LoadResCursor(int id);

// The program's one font: a Song (serif) CJK face, 10 points; a sans CJK
// face where no Song face is installed.
QFont dialogFont();
// Makes dialogFont() the application's font and gives every dialog and
// message box the light lavender dialog colours. A new application palette
// drops the dialogs' own, so a change of theme calls this again.
void installDialogLook();

// The picture of a menu, toolbar or button command, drawn for 16 pixels and
// larger, and 16 x 15 for the main toolbar; a null icon for a command that
// has none.
// swatch colours the palette of a skin command; the caller knows the skin.
QIcon commandIcon(int commandId, const QColor& swatch = QColor());
