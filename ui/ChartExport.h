// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

// Saving a window's charts as a picture, the same way in every window.
namespace tumblestat {

enum class ChartFormat { Png, Svg };

// What `paint` draws on a canvas of `size`: as PNG at `pixelRatio` device
// pixels to the point (as crisp as on screen), or as SVG shown at its own
// size on a screen of 96 dots to the inch, with `title` and `description`
// as its metadata.
QByteArray ChartPicture(ChartFormat format, const QSize& size, qreal pixelRatio,
                        const QString& title, const QString& description,
                        const std::function<void(QPainter&)>& paint);

// Save Chart...: asks for a name and a type, beside `defaultName`, and
// saves `picture` of the format the typed suffix names (else the type's),
// reporting a failure in the save error box.
void SaveChartAs(QWidget* parent, const QString& defaultName,
                 const std::function<QByteArray(ChartFormat)>& picture);

}  // namespace tumblestat
