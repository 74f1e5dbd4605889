// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/ChartTheme.h"

#include <QChart>
#include <QPalette>

namespace tumblestat {

// Picks a chart's light or dark theme from the palette's window colour, and sets it only when it
// differs, since setting a theme overwrites the colours its series were given.
bool IsDarkPalette(const QPalette& palette) {
  // Lightness runs from 0 to 255.
  return palette.color(QPalette::Window).lightness() < 128;
}

bool IsDarkChart(const QChart& chart) {
  return chart.theme() == QChart::ChartThemeDark;
}

bool ApplyChartTheme(QChart& chart, const QPalette& palette) {
  const QChart::ChartTheme theme =
      IsDarkPalette(palette) ? QChart::ChartThemeDark : QChart::ChartThemeLight;
  if (chart.theme() == theme) return false;
  chart.setTheme(theme);
  return true;
}

}  // namespace tumblestat
