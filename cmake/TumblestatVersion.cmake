# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Gives an executable its own copy of the program's version data (the object
# library version_resource, made from resources/version.txt by versiongen).
function(tumblestat_embed_version target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:version_resource>)
  add_dependencies(${target} version_resource)
endfunction()
