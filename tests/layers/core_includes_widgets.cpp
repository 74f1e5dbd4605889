// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Must not build: a file format that reached for a control.
#include "platform/widgets/numericedit.h"

int main() {}
