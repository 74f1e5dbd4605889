// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Must not build: one question's calculation that reached for another's.
#include "stats/runs/longestrun.h"

int main() {}
