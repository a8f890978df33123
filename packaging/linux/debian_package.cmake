# The installed layout under /usr and the Debian package made from it by CPack (`make package`).
include(${CMAKE_CURRENT_LIST_DIR}/debian_file.cmake)

# The package's maintainer, as Debian wants a contact: a name and an address in angle brackets.
# The default has that shape; a publisher sets its real packaging address here.
set(MIRZU_MAINTAINER "${MIRZU_PUBLISHER} <packages@quenlo.dev>" CACHE STRING
    "The Debian package's maintainer: \"Name <address>\"")
if(NOT MIRZU_MAINTAINER MATCHES "^[^<>@,]*[^<>@, ] <[^<>@, ]+@[^<>@, ]+\\.[^<>@, ]+>$")
  message(FATAL_ERROR "MIRZU_MAINTAINER is \"${MIRZU_MAINTAINER}\": it must be a name and an "
                      "e-mail address, as \"QuenLo <packages@quenlo.dev>\"")
endif()

set(MIRZU_EXECUTABLE_NAME mirzu)
set(MIRZU_PRIVATE_PROGRAM /usr/${MIRZU_INSTALLED_PROGRAM})
# GTK names the window's class after the program: "mirzu" becomes "Mirzu".
set(MIRZU_WINDOW_CLASS Mirzu)
# What a desktop's search finds the program by, beside its name and summary.
set(MIRZU_KEYWORDS "desk;panels;timers;inbox;cloud;")
# The published copy of docs/window.png, on the site of the identifier's domain.
set(MIRZU_SCREENSHOT_URL "https://quenlo.dev/mirzu/screenshots/window.png")

include(${CMAKE_CURRENT_LIST_DIR}/debian_documents.cmake)

set(MIRZU_DESCRIPTION_XML "")
foreach(paragraph IN LISTS MIRZU_DESCRIPTION_PARAGRAPHS)
  mirzu_xml_escape("${paragraph}" paragraph)
  string(APPEND MIRZU_DESCRIPTION_XML "    <p>${paragraph}</p>\n")
endforeach()
string(STRIP "${MIRZU_DESCRIPTION_XML}" MIRZU_DESCRIPTION_XML)
set(MIRZU_DESCRIPTION_XML "    ${MIRZU_DESCRIPTION_XML}")

set(desktop_entry ${CMAKE_CURRENT_BINARY_DIR}/${MIRZU_IDENTIFIER}.desktop)
set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/${MIRZU_IDENTIFIER}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/desktop-entry.in ${desktop_entry} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in ${metainfo} @ONLY)

# What users start is the launcher, /usr/bin/mirzu; the program it starts is a private executable
# of the package, in libexec (MIRZU_INSTALLED_PROGRAM, the place the launcher was built to find).
cmake_path(GET MIRZU_INSTALLED_PROGRAM PARENT_PATH program_folder)
cmake_path(GET MIRZU_INSTALLED_PROGRAM FILENAME program_name)
install(TARGETS mirzu_launcher_installed RUNTIME DESTINATION bin)
install(PROGRAMS $<TARGET_FILE:mirzu> DESTINATION ${program_folder} RENAME ${program_name})
# A packaged binary is stripped as Debian strips it: the symbols, and the compiler's notes in
# .comment and .note too.
foreach(installed bin/$<TARGET_FILE_NAME:mirzu_launcher_installed> ${MIRZU_INSTALLED_PROGRAM})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --strip-all --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
# What lintian reports of the package and is so by design, each with its reason.
set(lintian_overrides ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides)
configure_file(${CMAKE_CURRENT_LIST_DIR}/lintian-overrides.in ${lintian_overrides} @ONLY)
install(FILES ${lintian_overrides} DESTINATION share/lintian/overrides RENAME ${PROJECT_NAME})
install(FILES ${desktop_entry} DESTINATION share/applications)
install(FILES ${metainfo} DESTINATION share/metainfo)
install(FILES ${MIRZU_DEB_MAN_PAGE} DESTINATION share/man/man1)
install(FILES ${MIRZU_DEB_COPYRIGHT} ${MIRZU_DEB_CHANGELOG} ${MIRZU_LICENCE_FILES}
        DESTINATION share/doc/${PROJECT_NAME})
install(FILES ${MIRZU_REACT_LICENCE} DESTINATION share/doc/${PROJECT_NAME} RENAME MIT-React.txt)

# The hicolor icons, each named after the identifier as the desktop entry's Icon key says: every
# image of the executable's icon group (16 to 256 pixels) under its size, and each PNG of the
# configured icon set under its own ("128x128.png" into 128x128/apps; "128x128@2x.png", the same
# size at double density, into 128x128@2/apps). A size that both give is taken from the PNG.
set(hicolor_files "")
set(hicolor_folders "")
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
  list(APPEND hicolor_files ${icon})
  list(APPEND hicolor_folders ${icon_folder})
endforeach()

# The icon group's sizes, from its directory (6 header bytes, then 16 per image, the width first,
# 0 meaning 256); the images themselves are written out at build time by ico-images.
file(READ ${MIRZU_ICON_FILE} ico_header HEX LIMIT 6)
string(SUBSTRING "${ico_header}" 8 2 count_low)
string(SUBSTRING "${ico_header}" 10 2 count_high)
math(EXPR ico_count "0x${count_high}${count_low}")
set(ico_folder ${CMAKE_CURRENT_BINARY_DIR}/icon-group)
set(ico_images "")
math(EXPR last_image "${ico_count} - 1")
foreach(i RANGE ${last_image})
  math(EXPR at "6 + 16 * ${i}")
  file(READ ${MIRZU_ICON_FILE} entry HEX OFFSET ${at} LIMIT 2)
  string(SUBSTRING "${entry}" 0 2 width)
  string(SUBSTRING "${entry}" 2 2 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  foreach(side width height)
    if(${side} EQUAL 0)
      set(${side} 256)
    endif()
  endforeach()
  set(image ${ico_folder}/${width}x${height}.png)
  list(APPEND ico_images ${image})
  if(NOT "${width}x${height}" IN_LIST hicolor_folders)
    list(APPEND hicolor_files ${image})
    list(APPEND hicolor_folders ${width}x${height})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${ico_images}
  COMMAND $<TARGET_FILE:mirzu_ico_images> ${MIRZU_ICON_FILE} ${ico_folder}
  DEPENDS ${MIRZU_ICON_FILE} mirzu_ico_images
  COMMENT "Taking the hicolor icons from the icon group"
  VERBATIM)
add_custom_target(mirzu_hicolor_icons ALL DEPENDS ${ico_images})

foreach(icon folder IN ZIP_LISTS hicolor_files hicolor_folders)
  install(FILES ${icon} DESTINATION share/icons/hicolor/${folder}/apps RENAME ${MIRZU_IDENTIFIER}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${MIRZU_DEB_VERSION})
set(CPACK_PACKAGE_VENDOR ${MIRZU_PUBLISHER})
set(CPACK_PACKAGE_CONTACT ${MIRZU_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${MIRZU_SUMMARY})
# The extended description's lines stay within 80 columns with the space dpkg puts before each.
mirzu_fill_paragraphs("${MIRZU_DESCRIPTION_PARAGRAPHS}" 78 CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME ${PROJECT_NAME}_${MIRZU_DEB_VERSION}_${MIRZU_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${MIRZU_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Depends is what dpkg-shlibdeps finds for the libraries the binary links, with their versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A build that loads its page from the development server is never packaged: CPack reads this
# file before it installs anything, and stops there with the way back.
if(MIRZU_DEV_SERVER)
  mirzu_dev_server_refusal("make package" dev refusal)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/refuse-dev-server.cmake)
  file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
       CONTENT "message(FATAL_ERROR [==[\n${refusal}]==])\n")
endif()
include(CPack)
