#include "platform/qt/qt_convert.h"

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
  QPixmap pixmap;
  if (!pixmap.loadFromData(it->second.data, static_cast<uint>(it->second.size), "PNG")) return {};
  return QIcon(pixmap);
}

}  // namespace platform
