# The release history, newest first (packaging/releases.json): each release's version, date and
# notes, for the Debian changelog, the AppStream releases and the copyright years. The version
# itself is the configuration's; the newest entry must be that version, so a version change that
# brings no notes stops the build here.
#
#   mirzu_read_releases(<file> <version>) sets, in the caller's scope:
#     MIRZU_RELEASE_COUNT         how many releases there are
#     MIRZU_RELEASE_<i>_VERSION   the i-th release's version (0 is the newest)
#     MIRZU_RELEASE_<i>_DATE      its date, YYYY-MM-DD
#     MIRZU_RELEASE_<i>_NOTES     its notes, a list of paragraphs
#     MIRZU_RELEASE_DATE          the newest release's date
#     MIRZU_COPYRIGHT_YEARS       "2026", or "2024-2026" from the first release's year on
function(mirzu_read_releases file version)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(JSON count ERROR_VARIABLE error LENGTH "${text}" releases)
  if(error OR count EQUAL 0)
    message(FATAL_ERROR "${file}: releases: a list of at least one release is needed ${error}")
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    foreach(key version date)
      string(JSON value ERROR_VARIABLE error GET "${text}" releases ${i} ${key})
      if(error)
        message(FATAL_ERROR "${file}: releases[${i}].${key}: ${error}")
      endif()
      set(release_${key} "${value}")
    endforeach()
    if(NOT release_date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
      message(FATAL_ERROR "${file}: releases[${i}].date: \"${release_date}\" is not YYYY-MM-DD")
    endif()
    string(JSON note_count ERROR_VARIABLE error LENGTH "${text}" releases ${i} notes)
    if(error OR note_count EQUAL 0)
      message(FATAL_ERROR "${file}: releases[${i}].notes: a list of at least one paragraph "
                          "is needed ${error}")
    endif()
    set(notes "")
    math(EXPR last_note "${note_count} - 1")
    foreach(n RANGE ${last_note})
      string(JSON note GET "${text}" releases ${i} notes ${n})
      list(APPEND notes "${note}")
    endforeach()
    set(MIRZU_RELEASE_${i}_VERSION "${release_version}" PARENT_SCOPE)
    set(MIRZU_RELEASE_${i}_DATE "${release_date}" PARENT_SCOPE)
    set(MIRZU_RELEASE_${i}_NOTES "${notes}" PARENT_SCOPE)
    if(i EQUAL 0)
      set(newest_version "${release_version}")
      set(newest_date "${release_date}")
    endif()
    set(oldest_date "${release_date}")
  endforeach()
  if(NOT newest_version STREQUAL version)
    message(FATAL_ERROR "${file}: the newest release is ${newest_version}, but the configuration's "
                        "version is ${version}: add an entry for ${version} (date and notes) at "
                        "the top of the list")
  endif()
  string(SUBSTRING "${newest_date}" 0 4 newest_year)
  string(SUBSTRING "${oldest_date}" 0 4 oldest_year)
  set(years ${oldest_year})
  if(NOT oldest_year STREQUAL newest_year)
    set(years "${oldest_year}-${newest_year}")
  endif()
  set(MIRZU_RELEASE_COUNT ${count} PARENT_SCOPE)
  set(MIRZU_RELEASE_DATE "${newest_date}" PARENT_SCOPE)
  set(MIRZU_COPYRIGHT_YEARS "${years}" PARENT_SCOPE)
endfunction()
