// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace tumblestat {

// The layouts name Windows fonts ("MS Sans Serif", "Arial"); map them to
// families with the same metrics where those exist, so captions fit their places.
void InstallFontSubstitutes();

}  // namespace tumblestat
