// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>

#include <optional>
#include <vector>

#include "stats/runs/longestrun.h"
#include "stats/runs/streak.h"
#include "ui/PrintedReport.h"

struct DrawdownShown;
class QWidget;

// What each analysis puts in a printed report, in the locale's numbers.
namespace tumblestat {

// The report's heading and its rows as a table.
PrintedSection StreakSection(const CheckedStreakInputs& inputs, const std::vector<StreakRow>& rows,
                             const QLocale& locale);
// The summary, with what each bound costs at `riskPercent`, and the chart.
// The chart keeps `run`, which may be a copy of a window's (a worker may
// replace the window's own while a preview still repaints).
PrintedSection LongestRunSection(LongestRun run, std::optional<long double> riskPercent,
                                 const QLocale& locale);
// The summary, the equity fan and the drawdown distribution.
PrintedSection DrawdownSection(const DrawdownShown& figures, bool logScale, const QLocale& locale);

// A report with its title and the line saying what made it and when.
PrintedReport TitledReport(const QString& subject);

// A print dialog for `report`, printing it when the user accepts.
void PrintWithDialog(QWidget* parent, const PrintedReport& report);
// `report` as it will print, with the preview's own way to print it.
void PreviewWithDialog(QWidget* parent, const PrintedReport& report);

}  // namespace tumblestat
