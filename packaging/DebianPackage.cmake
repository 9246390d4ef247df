# The Debian package: `cpack -G DEB` in the build folder gives kelvadore_<version>_amd64.deb,
# installing under /usr the layout described in packaging/CMakeLists.txt. Its dependencies
# are computed from the binaries by dpkg-shlibdeps (package dpkg-dev).

set(KELVADORE_DOC_DIR share/doc/kelvadore)

# What Debian asks of every package: the copyright file and a compressed changelog.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${KELVADORE_DOC_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
    # -n: no name or time stamp inside, so that the same build gives the same package.
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
        DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
        VERBATIM)
    add_custom_target(kelvadore_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${KELVADORE_DOC_DIR})

    # The manual pages of both commands (section 6, games), compressed the same way.
    set(man_pages)
    foreach(page kelvadore kelvadore-make)
        set(VERSION ${PROJECT_VERSION})
        configure_file(${CMAKE_CURRENT_LIST_DIR}/${page}.6 ${CMAKE_BINARY_DIR}/packaging/${page}.6
                       @ONLY)
        add_custom_command(
            OUTPUT ${CMAKE_BINARY_DIR}/packaging/${page}.6.gz
            COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/packaging/${page}.6
            DEPENDS ${CMAKE_BINARY_DIR}/packaging/${page}.6
            VERBATIM)
        list(APPEND man_pages ${CMAKE_BINARY_DIR}/packaging/${page}.6.gz)
    endforeach()
    add_custom_target(kelvadore_man_pages ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION share/man/man6)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvadore)
set(CPACK_PACKAGE_VENDOR "The Kelvadore developers")
set(CPACK_PACKAGE_CONTACT "Kelvadore developers <kelvadore@example.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spot-the-difference game with a puzzle maker")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME kelvadore)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis is the summary above; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelvadore shows a picture on the left and the same picture with five
differences on the right; the player has 60 seconds to press on all five.
Eight puzzle sets come with the game, and the built-in maker turns two JPEG
pictures into a new set. The interface is in Simplified Chinese.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked, so dpkg-shlibdeps cannot see them: the desktop
# platform integration and a font with Chinese characters.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-qpa-plugins, qt6-wayland, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
