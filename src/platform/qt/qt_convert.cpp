#include "platform/qt/qt_convert.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QStringDecoder>

#include "embedded.h"

namespace platform {

QString FromBytes(const std::string& text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return decoded;
  return FromLatin1(text);
}

QString FromLatin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QImage ToImage(const Bitmap& bitmap) {
  // Bitmap pixels are 0xAARRGGBB words, the layout of Format_RGB32.
  const QImage view(reinterpret_cast<const uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                    static_cast<qsizetype>(bitmap.width()) * 4, QImage::Format_RGB32);
  return view.copy();
}

QIcon LoadIconResource(int id) {
  const auto& files = res::EmbeddedFiles();
  const auto it = files.find(res::kIconKeyBase + id);
  if (it == files.end()) return {};
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(it->second.data), static_cast<qsizetype>(it->second.size));
  QBuffer buffer;
  buffer.setData(bytes);
  // Our icons are PNG: a reader left to guess asks every image format plugin installed,
  // loading each, which is most of the program's first image decode.
  QImageReader reader(&buffer, "png");
  reader.setAutoDetectImageFormat(false);
  const QImage image = reader.read();
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace platform
