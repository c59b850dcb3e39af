# The Debian package (scripts/package): the installed tree of the install
# rules, with the libraries the program links found by dpkg-shlibdeps and
# what it only loads at run time named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vydl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "vydl developers <vydl@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "business office program of an electricity supplier")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Customer register, monthly meter readings, energy and charge computation,
counter, collector and bank payments with prepayments and late fees, bills
and receipts, ledgers, statistics and a report engine, with a Chinese user
interface. Year files are kept in SQLite databases.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Chinese glyphs of every window, and the toolkit's own Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, wx3.2-i18n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
