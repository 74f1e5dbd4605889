// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ChartExport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "ui/SaveDialog.h"

namespace tumblestat {

// Renders a chart through a caller's paint function into an in-memory PNG or SVG, and saves such a
// picture under a name the user picks. ChartPicture only returns bytes. SaveChartAs settles the
// format first and then asks its callback for the picture, so nothing is painted when the dialog
// is cancelled.
QByteArray ChartPicture(ChartFormat format, const QSize& size, qreal pixelRatio,
                        const QString& title, const QString& description,
                        const std::function<void(QPainter&)>& paint) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (format == ChartFormat::Svg) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setResolution(96);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    svg.setDescription(description);
    // Declared after the generator, so it is destroyed first: ending it writes the SVG into the
    // buffer before the return reads that.
    QPainter painter(&svg);
    paint(painter);
  } else {
    // The image counts device pixels while `paint` works in points: 400 by 300 at ratio 2 gives
    // 800 by 600 pixels.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    image.save(&buffer, "PNG");
  }
  return buffer.data();
}

void SaveChartAs(QWidget* parent, const QString& defaultName,
                 const std::function<QByteArray(ChartFormat)>& picture) {
  const QString png = QStringLiteral("png"), svg = QStringLiteral("svg");
  const QList<SaveFileType> types = {{QStringLiteral("PNG image"), png},
                                     {QStringLiteral("SVG image"), svg}};
  const SaveChoice choice =
      AskSaveFileName(parent, QStringLiteral("Save Chart"), defaultName, types);
  if (choice.fileName.isEmpty()) return;
  // The format follows the name's suffix where it names one, else the filter.
  QString suffix = QFileInfo(choice.fileName).suffix().toLower();
  // "runs.svg" saves an SVG even under the PNG filter; "runs" or "runs.txt" takes the filter's
  // suffix.
  if (suffix != png && suffix != svg) suffix = types[choice.type].suffix;
  SaveShowingFailure(choice.fileName, picture(suffix == svg ? ChartFormat::Svg : ChartFormat::Png));
}

}  // namespace tumblestat
