// export-icons DIR SIZE...: writes the program's icon for the desktop's icon
// theme, drawn by the same code that draws the window icon:
// DIR/scalable/apps/ID.svg and DIR/NxN/apps/ID.png for every SIZE N, where
// ID is the program's desktop id. The build runs it; it is not installed.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdio>

#include "ui/widgets/artwork.h"

namespace {

// The SVG's drawing size; the picture scales, this only sets its proportions.
constexpr int kSvgSide = 256;

void Fail(const QString& path, const QString& reason) {
  std::fprintf(stderr, "export-icons: cannot write %s: %s\n", qPrintable(path), qPrintable(reason));
}

bool MakeFolderFor(const QString& path) {
  const QString folder = QFileInfo(path).path();
  if (QDir().mkpath(folder)) return true;
  Fail(path, QStringLiteral("cannot create the folder ") + folder);
  return false;
}

bool WriteSvg(const QString& path) {
  if (!MakeFolderFor(path)) return false;
  QBuffer svg;
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setSize(QSize(kSvgSide, kSvgSide));
  generator.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
  generator.setTitle(QStringLiteral("Kestrovan-1 Telemetry Decoder"));
  generator.setDescription(QStringLiteral("The Kestrovan-1 satellite"));
  QPainter p(&generator);
  kestrovan::ui::PaintSatelliteIcon(p, kSvgSide);
  p.end();

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(svg.data()) != svg.data().size() || !file.flush()) {
    Fail(path, file.errorString());
    return false;
  }
  return true;
}

bool WritePng(const QString& path, int side) {
  if (!MakeFolderFor(path)) return false;
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  kestrovan::ui::PaintSatelliteIcon(p, side);
  p.end();

  QImageWriter writer(path, "png");
  if (!writer.write(image)) {
    Fail(path, writer.errorString());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("Usage: export-icons DIR SIZE...\n", stderr);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const QString name = QLatin1String(kestrovan::ui::kDesktopId);
  if (!WriteSvg(dir + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"))) return 1;
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    const int side = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || side <= 0) {
      std::fprintf(stderr, "export-icons: not an icon size: %s\n", argv[i]);
      return 2;
    }
    const QString size = QString::number(side) + QLatin1Char('x') + QString::number(side);
    if (!WritePng(dir + QLatin1Char('/') + size + QStringLiteral("/apps/") + name +
                      QStringLiteral(".png"),
                  side)) {
      return 1;
    }
  }
  return 0;
}
