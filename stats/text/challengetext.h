// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stats/challenge/challenge.h"
#include "stats/challenge/risksweep.h"
#include "stats/drawdown/tabledrawdown.h"
#include "stats/math/realtext.h"

namespace tumblestat {

// What a challenge is played over: a table's outcomes, typed or read, and
// for the two-outcome game its win probability and payoff as given.
struct ChallengeSource {
  TableSource table;
  std::optional<long double> winPercent, payoff;
};

// The summary as people read it:
//   Challenge of at most 200 trials at a 50.0% win probability, payoff 2 : 1
//   Risking a fixed 1.0% of the starting balance on each trial
//   Passes at +10.0%; fails at 5.0% below the highest balance so far (trailing)
//   On an account of 10,000.00: a target of 1,000.00, a maximum loss of
//   500.00; 100.00 at risk on each trial (where the account is given)
//   Passes 72.21%, fails 27.79% (maximum loss 27.79%, daily loss 0%), unfinished 0%
//   Half of the passes by trial 23, 90% by trial 61; an attempt lasts 19.6 trials on average
//   1.38 attempts per pass (with a fee of 100.00: 138.49 in fees per pass)
std::vector<std::string> ChallengeSummary(const ChallengeSource& source,
                                          const ChallengeRules& rules,
                                          const ChallengeReport& report,
                                          const Separators& separators);
// Every input on one line, for a chart's title or a copy: the heading, the
// stake, then the rules.
std::string ChallengeInputsLine(const ChallengeSource& source, const ChallengeRules& rules,
                                const Separators& separators);
// The summary's figure lines (the account's line first, where there is
// one), without the heading, the trade list and the stake and rules lines:
// for a window that shows those itself.
std::vector<std::string> ChallengeFigureLines(const ChallengeRules& rules,
                                              const ChallengeReport& report,
                                              const Separators& separators);
// "static", "trailing" or "trailing-to-start", as the command line takes them.
std::string LossRuleName(LossRule rule);
// Everything, as one JSON object (see the command line's help).
std::string ChallengeJson(const ChallengeSource& source, const ChallengeRules& rules,
                          const ChallengeReport& report);
// The chances by trial, the inputs leading every row.
std::string ChallengeCsv(const ChallengeSource& source, const ChallengeRules& rules,
                         const ChallengeReport& report);

// The sweep of the risk per trial:
//   Challenge of at most 1,000 trials at a 50.0% win probability, payoff 2 : 1
//   Risking a fixed share of the starting balance on each trial: swept from
//   0.05% to 5.0% in steps of 0.05% (100 risks)
//   Passes at +10.0%; fails at 10.0% below the start (static)
//   The best risk 3.42%: passes 73.12%, fails 26.88% (the best of the sweep,
//   refined to 0.01% around it)
std::vector<std::string> ChallengeSweepSummary(const ChallengeSource& source,
                                               const ChallengeRules& rules, const RiskSweep& sweep,
                                               const SweepReport& report,
                                               const Separators& separators);
// "The best risk 3.42%: passes 73.12%, fails 26.88% (the best of the sweep,
// refined to 0.01% around it)".
std::string BestRiskText(const SweepReport& report, const Separators& separators);
// The inputs, "risk_sweep", "sweep" (a list of { "risk", "p_pass",
// "p_fail" }) and "best".
std::string ChallengeSweepJson(const ChallengeSource& source, const ChallengeRules& rules,
                               const RiskSweep& sweep, const SweepReport& report);
// One row a risk, the inputs leading.
std::string ChallengeSweepCsv(const ChallengeSource& source, const ChallengeRules& rules,
                              const SweepReport& report);

}  // namespace tumblestat
