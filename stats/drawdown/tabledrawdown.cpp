// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "stats/drawdown/tabledrawdown.h"

#include "stats/drawdown/outcomedrawdown.h"

namespace tumblestat {

TableDrawdownReport ComputeTableDrawdown(const OutcomeTable& table,
                                         const CheckedTableInputs& inputs, std::stop_token stop) {
  TableDrawdownReport report;
  report.expectancyR = table.Expectancy();
  report.kellyPercent = KellyPercent(table);
  const std::int64_t limit = LimitSteps(table, inputs.risk, inputs.limit);
  report.drawdownReachesLimit = FixedStakeDrawdownReaches(table, inputs.trials, limit, stop);
  report.lossReachesLimit = FixedStakeLossReaches(table, inputs.trials, limit, stop);
  // One lattice step in R, and in percent of the start.
  const long double stepR = static_cast<long double>(table.LatticeStep()) / kOutcomeUnit;
  const std::vector<std::int64_t> bounds = FixedStakeDrawdownBounds(
      table, inputs.trials, {DrawdownReport::kLevels.begin(), DrawdownReport::kLevels.end()}, stop);
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    report.boundR[i] = static_cast<long double>(bounds[i]) * stepR;
    report.boundPercent[i] = report.boundR[i] * inputs.risk.Value();
  }
  return report;
}

}  // namespace tumblestat
