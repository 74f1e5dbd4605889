// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The ELF section that carries the program's version resource; the build
// embeds it and the version API looks it up by this name.
#define TUMBLESTAT_VERSION_SECTION ".tumblestat.version"
