// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Must not build: an input check that reached for a calculation.
#include "stats/runs/streak.h"

int main() {}
