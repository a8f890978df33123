# The Debian package's own documents, made from the configuration, the release history and the
# licences: the machine-readable copyright file, the changelog and the man page (both compressed
# as Debian wants them), and the AppStream releases. Included by debian_package.cmake, which sets
# the product's facts first.
include(${CMAKE_CURRENT_LIST_DIR}/debian_text.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../releases.cmake)
mirzu_read_releases(${PROJECT_SOURCE_DIR}/packaging/releases.json "${MIRZU_VERSION}")

# The copyright file: our own notice, and each bundled work's notice as its licence file gives it.
function(mirzu_first_copyright_line file out)
  file(STRINGS ${file} lines REGEX "^Copyright " LIMIT_COUNT 1)
  # The typefaces' files repeat the notice for each font file on the same line: keep the first.
  string(REGEX REPLACE " [^ ]+\\.(ttf|otf|woff2?): Copyright .*$" "" line "${lines}")
  string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()
mirzu_first_copyright_line(${PROJECT_SOURCE_DIR}/web/fonts/OFL-Inter.txt MIRZU_COPYRIGHT_INTER)
mirzu_first_copyright_line(${PROJECT_SOURCE_DIR}/web/fonts/OFL-JetBrainsMono.txt
                           MIRZU_COPYRIGHT_JETBRAINSMONO)
mirzu_first_copyright_line(${PROJECT_SOURCE_DIR}/web/fonts/OFL-Newsreader.txt
                           MIRZU_COPYRIGHT_NEWSREADER)
mirzu_first_copyright_line(${MIRZU_REACT_LICENCE} MIRZU_COPYRIGHT_REACT)
file(READ ${PROJECT_SOURCE_DIR}/web/fonts/OFL-Inter.txt ofl)
string(FIND "${ofl}" "SIL OPEN FONT LICENSE Version 1.1" ofl_start)
string(SUBSTRING "${ofl}" ${ofl_start} -1 ofl)
mirzu_control_body("${ofl}" MIRZU_LICENCE_TEXT_OFL)
file(READ ${MIRZU_REACT_LICENCE} expat)
string(FIND "${expat}" "Permission is hereby granted" expat_start)
string(SUBSTRING "${expat}" ${expat_start} -1 expat)
mirzu_control_body("${expat}" MIRZU_LICENCE_TEXT_EXPAT)
set(MIRZU_DEB_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/copyright)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${MIRZU_DEB_COPYRIGHT} @ONLY)

# The changelog and the AppStream releases, newest first, from the release history.
function(mirzu_debian_date date out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date --utc --date=${date}
                          "+%a, %d %b %Y %H:%M:%S +0000"
                  OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
set(changelog "")
set(releases_xml "")
math(EXPR last_release "${MIRZU_RELEASE_COUNT} - 1")
foreach(i RANGE ${last_release})
  set(version "${MIRZU_RELEASE_${i}_VERSION}")
  string(REGEX REPLACE "^([0-9]+\\.[0-9]+\\.[0-9]+)-" "\\1~" deb_version "${version}")
  mirzu_debian_date(${MIRZU_RELEASE_${i}_DATE} date)
  string(APPEND changelog "${PROJECT_NAME} (${deb_version}) unstable; urgency=medium\n\n")
  set(xml_paragraphs "")
  foreach(note IN LISTS MIRZU_RELEASE_${i}_NOTES)
    mirzu_fill_lines("${note}" 76 note_lines)
    list(JOIN note_lines "\n    " note_text)
    string(APPEND changelog "  * ${note_text}\n")
    mirzu_xml_escape("${note}" note_xml)
    string(APPEND xml_paragraphs "        <p>${note_xml}</p>\n")
  endforeach()
  string(APPEND changelog "\n -- ${MIRZU_MAINTAINER}  ${date}\n")
  if(i LESS last_release)
    string(APPEND changelog "\n")
  endif()
  mirzu_xml_escape("${version}" version_xml)
  string(APPEND releases_xml
         "    <release version=\"${version_xml}\" date=\"${MIRZU_RELEASE_${i}_DATE}\">\n"
         "      <description>\n${xml_paragraphs}      </description>\n    </release>\n")
endforeach()
string(REGEX REPLACE "\n$" "" MIRZU_RELEASES_XML "${releases_xml}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog CONTENT "${changelog}" @ONLY)

# The man page, its description the package's.
mirzu_roff_escape("${MIRZU_SUMMARY}" summary)
string(TOLOWER "${summary}" MIRZU_MAN_SUMMARY)
set(MIRZU_MAN_DESCRIPTION "")
foreach(paragraph IN LISTS MIRZU_DESCRIPTION_PARAGRAPHS)
  mirzu_fill_lines("${paragraph}" 99 paragraph_lines)
  list(JOIN paragraph_lines "\n" paragraph_text)
  mirzu_roff_escape("${paragraph_text}" paragraph_text)
  if(NOT MIRZU_MAN_DESCRIPTION STREQUAL "")
    string(APPEND MIRZU_MAN_DESCRIPTION "\n.PP\n")
  endif()
  string(APPEND MIRZU_MAN_DESCRIPTION "${paragraph_text}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/mirzu.1.in ${CMAKE_CURRENT_BINARY_DIR}/${MIRZU_EXECUTABLE_NAME}.1
               @ONLY)

# Debian keeps changelogs and man pages compressed, without a name or time in the header (-n), so
# the same input gives the same bytes.
find_program(MIRZU_GZIP gzip REQUIRED)
set(MIRZU_DEB_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
set(MIRZU_DEB_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/${MIRZU_EXECUTABLE_NAME}.1.gz)
foreach(document changelog ${MIRZU_EXECUTABLE_NAME}.1)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${document}.gz
    COMMAND ${MIRZU_GZIP} -9 -n -k -f ${document}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${document}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
endforeach()
add_custom_target(mirzu_debian_documents ALL DEPENDS ${MIRZU_DEB_CHANGELOG} ${MIRZU_DEB_MAN_PAGE})
