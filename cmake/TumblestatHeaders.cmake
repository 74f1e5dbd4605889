# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Each library exposes its own headers and no others, so that the layers
# (stats below platform below ui) hold by construction: a header is found
# only through a library linked to. A library's folder is linked into a
# directory of its own in the build tree, under the same relative path, and
# that directory is its one public include path:
#   tumblestat_public_headers(stats stats)  ->  #include "stats/inputs/inputs.h"
# `path` may also name a single header.
function(tumblestat_public_headers target path)
  set(root ${PROJECT_BINARY_DIR}/headers/${target})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${path})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
