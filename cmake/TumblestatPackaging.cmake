# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A Debian package of the installed tree: cpack -G DEB in a build folder gives
# tumblestat_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME tumblestat)
set(CPACK_PACKAGE_VENDOR "The Tumblestat developers")
set(CPACK_PACKAGE_CONTACT "The Tumblestat developers <maintainers@tumblestat.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for losing streaks and the longest losing run")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tumblestat.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the windows' layouts are drawn for (platform/widgets/fonts.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# The synopsis is the summary above; CPack indents these lines and turns the
# empty one into the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tumblestat models a series of independent trials, each won with the same
probability. For every losing-run length in a range it gives the number of
losing runs of that length or longer to expect and the chance of at least
one, and it gives the exact distribution of the longest losing run with
confidence bounds and the drawdown such a run causes.

The package holds the desktop program and tumblestat-report, which prints
the same figures as text, CSV or JSON for scripts.")
include(CPack)
