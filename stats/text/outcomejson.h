// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "stats/drawdown/tabledrawdown.h"

// What the drawdown's and the challenge's files share: for this folder's
// formats only (nlohmann/json is private to it).
namespace tumblestat {

// A probability rounded to the decimals that are right (10: the chains'
// error is far below 5e-11).
double RoundedProbability(long double value);

// A CSV field: quoted, with quotes doubled, where it holds a comma, a
// quote or a line break.
std::string CsvField(const std::string& text);

// Into `json`: "outcomes", a list of { "r", "chance" } (chance a
// fraction), and for a trade list "trades", what was read.
void AddOutcomesJson(nlohmann::ordered_json& json, const TableSource& source);

}  // namespace tumblestat
