// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QChart;
class QPalette;

namespace tumblestat {

// Whether a palette is dark: its window colour is closer to black than to white.
bool IsDarkPalette(const QPalette& palette);

// Whether the chart wears the dark theme: its own colours must then be light.
bool IsDarkChart(const QChart& chart);

// The chart's light or dark theme after the palette. True when that changed
// the theme, which resets the series' colours: the caller then fills the
// chart again.
bool ApplyChartTheme(QChart& chart, const QPalette& palette);

}  // namespace tumblestat
