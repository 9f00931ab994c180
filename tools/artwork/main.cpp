// kelvane-artwork: draws the program's artwork from a DejaVu font with QPainter and
// writes it into a folder (resources/art in the source tree):
//   night_background_122.bmp, night_glyphs_123.bmp, day_background_132.bmp,
//   day_glyphs_134.bmp (24-bit), toolbar_200.bmp, icon_121.png, icon_200.png, and the
//   program's icon for the desktop's hicolor theme, kelvane_16.png ... kelvane_256.png, and
//   for Windows' programs and shortcuts, kelvane.ico.
// Nothing is written unless everything could be drawn.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"

namespace {

constexpr char kDefaultFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
constexpr int kTileWidth = 20;
constexpr int kTileHeight = 25;
constexpr int kSlots = 66;

// --- Deterministic texture -----------------------------------------------------------

// A hash of a lattice point to [0, 1): the same picture on every machine.
double Hash(int x, int y, unsigned seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  return (h & 0xFFFFFFu) / double(0x1000000);
}

// Smooth value noise with lattice spacing `cellX` x `cellY`.
double ValueNoise(double x, double y, double cellX, double cellY, unsigned seed) {
  const double fx = x / cellX;
  const double fy = y / cellY;
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double tx = smooth(fx - ix);
  const double ty = smooth(fy - iy);
  const double top = Hash(ix, iy, seed) * (1 - tx) + Hash(ix + 1, iy, seed) * tx;
  const double bottom = Hash(ix, iy + 1, seed) * (1 - tx) + Hash(ix + 1, iy + 1, seed) * tx;
  return top * (1 - ty) + bottom * ty;
}

// A brushed, slightly mottled surface in [0, 1]: long horizontal grain over soft clouds
// and a fine grit.
double Surface(int x, int y, unsigned seed) {
  const double grain = ValueNoise(x, y, 23.0, 1.0, seed) * 0.55 + ValueNoise(x, y, 7.0, 1.0, seed + 1) * 0.45;
  const double clouds = ValueNoise(x, y, 41.0, 37.0, seed + 2);
  const double grit = Hash(x, y, seed + 3);
  return 0.45 * grain + 0.35 * clouds + 0.20 * grit;
}

struct Theme {
  QColor ground;    // the glyph tiles' ground
  QColor ink;       // the glyphs
  int base;         // background grey level
  int textureSpan;  // how far the texture lifts it
  QColor rowFrame;  // the thin frame around each row of cells
  unsigned seed;
};

const Theme kNight{QColor(0, 0, 0), QColor(0x45, 0xEB, 0xC2), 4, 26, QColor(0x2A, 0x2E, 0x2D), 122};
const Theme kDay{QColor(255, 255, 255), QColor(0x1B, 0x14, 0x47), 0xDB, 0xFF - 0xDB, QColor(0xB4, 0xB6, 0xBA), 132};

QImage Background(const Theme& theme) {
  QImage image(240, 286, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Sharpen the texture's top end so that it shows as specks and streaks of the
      // lighter colour on the base rather than as a general haze.
      const double s = Surface(x, y, theme.seed);
      const double lift = std::clamp((s - 0.42) / 0.40, 0.0, 1.0);
      const int v = theme.base + static_cast<int>(std::lround(theme.textureSpan * lift * lift));
      image.setPixel(x, y, qRgb(v, v, v));
    }
  }
  // Each row of cells sits in a window of the panel, outlined by one pixel around it.
  QPainter painter(&image);
  painter.setPen(theme.rowFrame);
  for (int r = 0; r < 9; ++r) painter.drawRect(9, 4 + 30 * r, 221, 26);
  return image;
}

// --- Glyph strip ---------------------------------------------------------------------

// The character of each slot; 0 for the blank slots 0 and 12.
char SlotCharacter(int slot) {
  if (slot >= 1 && slot <= 10) return static_cast<char>('0' + slot - 1);
  if (slot == 11) return '.';
  if (slot == 13) return '-';
  if (slot >= 14 && slot <= 39) return static_cast<char>('A' + slot - 14);
  if (slot >= 40 && slot <= 65) return static_cast<char>('a' + slot - 40);
  return 0;
}

struct GlyphLayout {
  double scaleX;
  double scaleY;
  double baseline;  // in tile pixels
};

QPainterPath GlyphPath(const QRawFont& font, char character) {
  const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(character)));
  if (indexes.isEmpty()) return {};
  return font.pathForGlyph(indexes.first());
}

// One scale for every glyph: capitals a whole number of pixels tall standing on a whole
// pixel row, so that their tops and the baseline are crisp, and the deepest descender
// still inside the tile.
GlyphLayout LayoutFor(const QRawFont& font) {
  constexpr double kTop = 1.0;
  constexpr double kBottom = 0.5;
  const double capHeight = -GlyphPath(font, 'H').boundingRect().top();
  double descent = 0;
  for (const char c : {'g', 'j', 'p', 'q', 'y'})
    descent = std::max(descent, GlyphPath(font, c).boundingRect().bottom());
  const double capPixels = std::floor((kTileHeight - kTop - kBottom) / (1.0 + descent / capHeight));
  const double scaleY = capPixels / capHeight;
  // Widen the monospaced glyphs towards the 20-pixel tile; GlyphStrip narrows the few
  // whose ink would then come closer than a pixel to the tile's edges.
  const double scaleX = 17.6 / font.averageCharWidth();
  return {scaleX, scaleY, kTop + capPixels};
}

QImage GlyphStrip(const QRawFont& font, const Theme& theme) {
  QImage image(kTileWidth * kSlots, kTileHeight, QImage::Format_RGB32);
  image.fill(theme.ground);
  const GlyphLayout layout = LayoutFor(font);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme.ink);
  for (int slot = 0; slot < kSlots; ++slot) {
    const char character = SlotCharacter(slot);
    if (character == 0) continue;
    QPainterPath path = GlyphPath(font, character);
    // Font units to tile pixels, the glyph centred on its ink.
    constexpr double kMaxInk = kTileWidth - 2.0;
    const double inkWidth = path.boundingRect().width() * layout.scaleX;
    QTransform toTile;
    toTile.scale(layout.scaleX * std::min(1.0, kMaxInk / inkWidth), layout.scaleY);
    path = toTile.map(path);
    const QRectF ink = path.boundingRect();
    const double left = slot * kTileWidth + (kTileWidth - ink.width()) / 2.0 - ink.left();
    painter.drawPath(path.translated(std::round(left * 2) / 2, layout.baseline));
  }
  return image;
}

// --- Tool bar and icons -----------------------------------------------------------------

QImage ToolbarStrip() {
  QImage image(48, 16, QImage::Format_RGB32);
  image.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor green(0x1E, 0xA0, 0x32);
  const QColor darkGreen(0x0C, 0x5C, 0x1A);
  // 120: a green triangle pointing right.
  QPainterPath triangle;
  triangle.moveTo(3.5, 2.5);
  triangle.lineTo(13.5, 8.0);
  triangle.lineTo(3.5, 13.5);
  triangle.closeSubpath();
  painter.setPen(QPen(darkGreen, 1.0));
  painter.setBrush(green);
  painter.drawPath(triangle);
  // 176: a green disc.
  painter.drawEllipse(QPointF(24.0, 8.0), 5.5, 5.5);
  // 164: a blue circular arrow.
  const QColor blue(0x1C, 0x5C, 0xD8);
  painter.setPen(QPen(blue, 2.2, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  const QRectF ring(35.0, 3.0, 10.0, 10.0);
  painter.drawArc(ring, 90 * 16, 270 * 16);
  QPainterPath head;
  head.moveTo(40.0, 0.6);
  head.lineTo(44.2, 3.0);
  head.lineTo(40.0, 5.6);
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(blue);
  painter.drawPath(head);
  return image;
}

// A small instrument face: a dark bezel with the glyph colour's "K" and a reading bar.
QImage Icon(const QRawFont& font, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double s = size / 32.0;
  painter.setPen(QPen(QColor(0x6A, 0x72, 0x78), 1.5 * s));
  painter.setBrush(QColor(0x0B, 0x12, 0x16));
  painter.drawRoundedRect(QRectF(1.0 * s, 1.0 * s, 30.0 * s, 30.0 * s), 5.0 * s, 5.0 * s);
  QPainterPath k = GlyphPath(font, 'K');
  const QRectF bounds = k.boundingRect();
  const double scale = (20.0 * s) / bounds.height();
  QTransform fit;
  fit.translate(size / 2.0, 5.0 * s);
  fit.scale(scale, scale);
  fit.translate(-bounds.center().x(), -bounds.top());
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x45, 0xEB, 0xC2));
  painter.drawPath(fit.map(k));
  painter.drawRect(QRectF(7.0 * s, 26.5 * s, 18.0 * s, 2.0 * s));
  return image;
}

// --- Output ----------------------------------------------------------------------------

platform::Bitmap ToBitmap(const QImage& image) {
  platform::Bitmap bitmap(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) bitmap.setPixel(x, y, 0xFF000000u | image.pixel(x, y));
  }
  return bitmap;
}

struct Output {
  QString name;
  QByteArray bytes;
};

QByteArray Bmp(const QImage& image) {
  const std::vector<std::uint8_t> bytes = platform::EncodeBmp24(ToBitmap(image));
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A Windows icon file holding `pngs` (each square, 256 pixels at most) as PNG images, which
// every Windows since Vista reads.
QByteArray Ico(const std::vector<std::pair<int, QByteArray>>& pngs) {
  QByteArray bytes;
  const auto put16 = [&bytes](int value) {
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
  };
  const auto put32 = [&](qsizetype value) {
    put16(static_cast<int>(value & 0xFFFF));
    put16(static_cast<int>((value >> 16) & 0xFFFF));
  };
  put16(0);  // reserved
  put16(1);  // an icon, not a cursor
  put16(static_cast<int>(pngs.size()));
  qsizetype offset = 6 + 16 * static_cast<qsizetype>(pngs.size());
  for (const auto& [size, png] : pngs) {
    bytes.append(static_cast<char>(size % 256));  // 0 stands for 256
    bytes.append(static_cast<char>(size % 256));
    bytes.append('\0');  // no palette
    bytes.append('\0');  // reserved
    put16(1);            // colour planes
    put16(32);           // bits per pixel
    put32(png.size());
    put32(offset);
    offset += png.size();
  }
  for (const auto& entry : pngs) bytes.append(entry.second);
  return bytes;
}

bool WriteAll(const QDir& folder, const std::vector<Output>& outputs) {
  for (const Output& output : outputs) {
    const QString path = folder.filePath(output.name);
    QFile file(path + ".new");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(output.bytes) != output.bytes.size() ||
        !file.flush()) {
      std::fprintf(stderr, "kelvane-artwork: cannot write %s\n", qPrintable(file.fileName()));
      file.remove();
      return false;
    }
    file.close();
    QFile::remove(path);
    if (!QFile::rename(file.fileName(), path)) {
      std::fprintf(stderr, "kelvane-artwork: cannot replace %s\n", qPrintable(path));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: kelvane-artwork OUTPUT-FOLDER [FONT-FILE]\n");
    return 2;
  }
  const QDir folder(args[1]);
  const QString fontPath = args.size() == 3 ? args[2] : QString(kDefaultFont);
  if (!folder.exists()) {
    std::fprintf(stderr, "kelvane-artwork: no such folder: %s\n", qPrintable(args[1]));
    return 1;
  }
  if (!QFileInfo::exists(fontPath)) {
    std::fprintf(stderr, "kelvane-artwork: font not found: %s (install fonts-dejavu-core); artwork left as it is\n",
                 qPrintable(fontPath));
    return 1;
  }
  // Font units as they are, so that the layout can scale them exactly.
  const QRawFont font(fontPath, 2048, QFont::PreferNoHinting);
  if (!font.isValid()) {
    std::fprintf(stderr, "kelvane-artwork: cannot read font %s; artwork left as it is\n", qPrintable(fontPath));
    return 1;
  }

  for (int slot = 0; slot < kSlots; ++slot) {
    const char character = SlotCharacter(slot);
    if (character != 0 && GlyphPath(font, character).isEmpty()) {
      std::fprintf(stderr, "kelvane-artwork: font %s has no glyph for '%c'; artwork left as it is\n",
                   qPrintable(fontPath), character);
      return 1;
    }
  }

  std::vector<Output> outputs = {
      {"night_background_122.bmp", Bmp(Background(kNight))},
      {"night_glyphs_123.bmp", Bmp(GlyphStrip(font, kNight))},
      {"day_background_132.bmp", Bmp(Background(kDay))},
      {"day_glyphs_134.bmp", Bmp(GlyphStrip(font, kDay))},
      {"toolbar_200.bmp", Bmp(ToolbarStrip())},
      {"icon_121.png", Png(Icon(font, 16))},
      {"icon_200.png", Png(Icon(font, 32))},
  };
  std::vector<std::pair<int, QByteArray>> windowsIcons;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    outputs.push_back({QString("kelvane_%1.png").arg(size), Png(Icon(font, size))});
    if (size != 64 && size != 128) windowsIcons.emplace_back(size, outputs.back().bytes);
  }
  outputs.push_back({"kelvane.ico", Ico(windowsIcons)});
  return WriteAll(folder, outputs) ? 0 : 1;
}
