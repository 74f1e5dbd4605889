// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Must not build: shared mathematics that reached for an input.
#include "stats/inputs/inputs.h"

int main() {}
