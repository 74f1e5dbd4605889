// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Must not build: a calculation that reached for its own text.
#include "stats/text/report.h"

int main() {}
