// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/widgets/fonts.h"

#include <QFont>
#include <QStringList>

namespace tumblestat {

// Registers three sans-serif families, in order of preference, under two Windows font names; Qt
// turns to them when the named family itself is not installed.
void InstallFontSubstitutes() {
  const QStringList sansSerif = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                 QStringLiteral("DejaVu Sans")};
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sansSerif);
  QFont::insertSubstitutions(QStringLiteral("Arial"), sansSerif);
}

}  // namespace tumblestat
