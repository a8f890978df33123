# The installed layout under /usr and the Debian package made from it by CPack (`make package`).
include(${CMAKE_CURRENT_LIST_DIR}/debian_file.cmake)

set(MIRZU_EXECUTABLE_NAME mirzu)
# GTK names the window's class after the program: "mirzu" becomes "Mirzu".
set(MIRZU_WINDOW_CLASS Mirzu)
# The published copy of docs/window.png, on the site of the identifier's domain.
set(MIRZU_SCREENSHOT_URL "https://quenlo.dev/mirzu/screenshots/window.png")
set(MIRZU_DESCRIPTION_XML "")
foreach(paragraph IN LISTS MIRZU_DESCRIPTION_PARAGRAPHS)
  string(APPEND MIRZU_DESCRIPTION_XML "    <p>${paragraph}</p>\n")
endforeach()
string(STRIP "${MIRZU_DESCRIPTION_XML}" MIRZU_DESCRIPTION_XML)
set(MIRZU_DESCRIPTION_XML "    ${MIRZU_DESCRIPTION_XML}")

set(desktop_entry ${CMAKE_CURRENT_BINARY_DIR}/${MIRZU_IDENTIFIER}.desktop)
set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/${MIRZU_IDENTIFIER}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/desktop-entry.in ${desktop_entry} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in ${metainfo} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../notice.txt.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)

install(TARGETS mirzu RUNTIME DESTINATION bin)
install(FILES ${desktop_entry} DESTINATION share/applications)
install(FILES ${metainfo} DESTINATION share/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${MIRZU_LICENCE_FILES}
        DESTINATION share/doc/${PROJECT_NAME})
install(FILES ${MIRZU_REACT_LICENCE} DESTINATION share/doc/${PROJECT_NAME} RENAME MIT-React.txt)

# Every PNG of the configured icon set goes into the hicolor theme under its own size:
# "128x128.png" into 128x128/apps, "128x128@2x.png" (the same size at double density) into
# 128x128@2/apps, each named after the identifier as the desktop entry's Icon key says.
set(png_icons ${MIRZU_BUNDLE_ICONS})
list(FILTER png_icons INCLUDE REGEX "\\.png$")
foreach(icon IN LISTS png_icons)
  get_filename_component(icon_name ${icon} NAME)
  if(NOT icon_name MATCHES "^([0-9]+x[0-9]+)(@([0-9]+)x)?\\.png$")
    message(FATAL_ERROR "${icon}: an icon's name must be its size, as 128x128.png or 128x128@2x.png")
  endif()
  set(icon_folder ${CMAKE_MATCH_1})
  if(CMAKE_MATCH_3)
    string(APPEND icon_folder "@${CMAKE_MATCH_3}")
  endif()
  install(FILES ${icon} DESTINATION share/icons/hicolor/${icon_folder}/apps
          RENAME ${MIRZU_IDENTIFIER}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${MIRZU_DEB_VERSION})
set(CPACK_PACKAGE_VENDOR ${MIRZU_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${MIRZU_PUBLISHER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${MIRZU_SUMMARY})
list(JOIN MIRZU_DESCRIPTION_PARAGRAPHS "\n\n" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME ${PROJECT_NAME}_${MIRZU_DEB_VERSION}_${MIRZU_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MIRZU_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Depends is what dpkg-shlibdeps finds for the libraries the binary links, with their versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
