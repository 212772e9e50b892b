#include "platform/qt/PictureFile.h"

#include "Pallix/src/GbkText.h"

#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cstring>

namespace {

// The bytes of the file as the decoder reads them. Once progress says stop
// the device has nothing more: the decoder ends at its next read, so a read
// left behind does not decode a large picture to the end.
class StoppableBuffer : public QIODevice {
public:
    StoppableBuffer(const std::string& bytes, const ReadProgress& progress)
        : m_bytes(bytes), m_progress(progress) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(m_bytes.size()); }
    bool stopped() const { return m_stopped; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const auto total = static_cast<std::uint64_t>(m_bytes.size());
        if (m_stopped || (m_progress && !m_progress(total, total))) {
            m_stopped = true;
            return -1;
        }
        const qint64 at = pos();
        const qint64 n = std::min(maxSize, size() - at);
        if (n <= 0)
            return 0;
        std::memcpy(data, m_bytes.data() + at, static_cast<std::size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const std::string& m_bytes;
    const ReadProgress& m_progress;
    bool m_stopped = false;
};

} // namespace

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
    StoppableBuffer buffer(bytes.bytes, progress);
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
    // An orientation tag that turns the picture swaps its sides.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    QSize size = stored;
    if (size.isValid() && turned)
        size.transpose();
    const int edge = limits.decodeEdge;
    if (stored.isValid() && limits.drawnIn.isValid()) {
        // The decoder scales before it turns the picture.
        QSize drawn = size.boundedTo(limits.drawnIn).expandedTo(QSize(1, 1));
        if (turned)
            drawn.transpose();
        if (drawn != stored)
            reader.setScaledSize(drawn);
    } else if (stored.isValid() && (stored.width() > edge || stored.height() > edge)) {
        reader.setScaledSize(
            stored.scaled(edge, edge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    result.image = reader.read();
    if (buffer.stopped()) {
        result.image = QImage();
        result.refusal = "读取文件时出错";
        return result;
    }
    if (result.image.isNull()) {
        result.refusal = "不是可以识别的图片文件,或图片已损坏";
        return result;
    }
    result.size = size.isValid() ? size : result.image.size();
    result.bytes = std::move(bytes.bytes);
    return result;
}
