#pragma once
// Reading a picture file that a card or the user names. The file goes through
// the regular-file reader, so a FIFO or a device is refused at once instead of
// freezing the window, and is decoded from memory. A picture larger than a
// screen is scaled down while it is decoded; a picture whose header claims a
// size beyond reason is refused before any pixel memory is taken. Nothing
// here changes a limit of the whole process.
#include "platform/RegularFile.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <string>

struct PictureLimits {
    // Camera photos of 100 megapixels and more are read.
    std::uint64_t maxFileBytes = 512ull * 1024 * 1024;
    std::int64_t maxPixels = 1024ll * 1024 * 1024;
    // The longest side of the image handed back.
    int decodeEdge = 2048;
    // When valid, the picture is drawn in a frame of this size, each side
    // larger than the frame's shrunk to it alone: the image handed back is
    // decoded at that drawn size, so that drawing it stretches nothing.
    QSize drawnIn;
};

struct PictureRead {
    QImage image;
    // The picture's own pixel size, turned as its orientation tag says.
    QSize size;
    // Why nothing was read (GBK), for a message; empty when read.
    std::string refusal;
    // Refused for the file's size or the picture's pixel count alone.
    bool tooLarge = false;
    // The file's bytes the image was decoded from: a copy of exactly these
    // is the picture that was shown, whatever the file holds by then.
    std::string bytes;
    bool isNull() const { return image.isNull(); }
};

// A file that another program changes while it is read is refused, as a
// damaged picture is. progress hears the read and the decode; false from it
// stops either, and nothing is read.
PictureRead readPictureFile(const std::filesystem::path& file, const PictureLimits& limits = {},
                            const ReadProgress& progress = {});
