# The Debian package: cpack -G DEB in the build folder makes
# korvan-gsm3_<version>_<architecture>.deb. Its run-time dependencies come
# from the programs' shared libraries (dpkg-shlibdeps), plus the toolkit's
# platform plugins, which no binary links to.
set(KORVAN_PACKAGE_MAINTAINER "Korvan GSM III service software <korvan-gsm3@example.invalid>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan-gsm3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service software of the Korvan GSM III GSM alarm transmitter")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVAN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
# The summary is the first line of the control field; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Installers attach the Korvan GSM III to a PC by USB and use these programs:
KorvanGsm3Config, the configurator (configuration, Contact ID <-> EPAF
conversion tables, device clock, event storage); KorvanGsm3Updater, the
firmware updater; korvan-cli, the command-line tool over the same core;
korvan-devsim, a device simulator on a pseudo-terminal.
.
A udev rule gives the user at the seat access to the transmitter, links it
as /dev/korvan-gsm3 and keeps ModemManager away from it.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
