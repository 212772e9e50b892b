#include "platform/qt/PictureFile.h"

#include "Pallix/src/GbkText.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

PictureRead readPictureFile(const std::filesystem::path& file, const PictureLimits& limits,
                            const ReadProgress& progress) {
    PictureRead result;
    RegularFileRead bytes = readRegularFile(file, limits.maxFileBytes, progress);
    switch (bytes.status) {
    case RegularFileStatus::Ok: break;
    case RegularFileStatus::NotRegular:
        result.refusal = "不是普通文件(可能是设备、管道或文件夹)";
        return result;
    case RegularFileStatus::TooLarge:
        result.tooLarge = true;
        result.refusal = gbk::format("文件太大(超过%llu MB)",
                                     static_cast<unsigned long long>(limits.maxFileBytes >> 20));
        return result;
    case RegularFileStatus::ReadError:
    case RegularFileStatus::Cancelled: // the caller's progress stopped it
        result.refusal = "读取文件时出错";
        return result;
    case RegularFileStatus::CannotOpen: result.refusal = "文件不存在或无法打开"; return result;
    }
    // What was read of a changed file is part of one picture or of two:
    // decoded, it would show noise or grey where the rest was.
    if (bytes.changed()) {
        result.refusal = "文件在读取时被其它程序改动";
        return result;
    }
    const QByteArray data =
        QByteArray::fromRawData(bytes.bytes.data(), static_cast<qsizetype>(bytes.bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The header's size decides before any pixel memory is taken.
    const QSize stored = reader.size();
    if (stored.isValid() &&
        static_cast<std::int64_t>(stored.width()) * stored.height() > limits.maxPixels) {
        result.tooLarge = true;
        result.refusal = gbk::format("图片太大(%dx%d像素)", stored.width(), stored.height());
        return result;
    }
    const int edge = limits.decodeEdge;
    if (stored.isValid() && (stored.width() > edge || stored.height() > edge))
        reader.setScaledSize(
            stored.scaled(edge, edge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // An orientation tag that turns the picture swaps its sides.
    QSize size = stored;
    if (size.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    result.image = reader.read();
    if (result.image.isNull()) {
        result.refusal = "不是可以识别的图片文件,或图片已损坏";
        return result;
    }
    result.size = size.isValid() ? size : result.image.size();
    result.bytes = std::move(bytes.bytes);
    return result;
}
