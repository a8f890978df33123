# The values of the configuration file that the build acts on, read when CMake configures (an edit
# of the file configures again). The Linux and the Windows builds both take them from here.
#
#   mirzu_read_configuration(<file>) sets, in the caller's scope:
#     MIRZU_CONFIG_FILE     the file itself
#     MIRZU_FRONTEND_DIST   build.frontendDist, absolute (it is relative to the file's folder)
#     MIRZU_BUNDLE_ICONS    bundle.icon, absolute (relative to the project root), in order
#     MIRZU_ICON_FILE       the first ".ico" of bundle.icon: the executable's icon group
#     MIRZU_PRODUCT_NAME    productName
#     MIRZU_VERSION         version
function(mirzu_read_configuration config_file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${config_file})
  file(READ ${config_file} text)
  cmake_path(GET config_file PARENT_PATH config_dir)

  string(JSON dist ERROR_VARIABLE error GET "${text}" build frontendDist)
  if(error)
    message(FATAL_ERROR "${config_file}: build.frontendDist: ${error}")
  endif()
  cmake_path(ABSOLUTE_PATH dist BASE_DIRECTORY ${config_dir} NORMALIZE OUTPUT_VARIABLE dist_dir)
  string(REGEX REPLACE "/$" "" dist_dir "${dist_dir}")
  # The front-end build empties this folder first: it must be one of its own inside the project,
  # holding neither the front end's sources nor the configuration.
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${dist_dir} NORMALIZE inside_project)
  cmake_path(IS_PREFIX dist_dir ${PROJECT_SOURCE_DIR}/web NORMALIZE holds_web)
  cmake_path(IS_PREFIX dist_dir ${config_dir} NORMALIZE holds_config)
  if(NOT inside_project OR dist_dir STREQUAL PROJECT_SOURCE_DIR OR holds_web OR holds_config)
    message(FATAL_ERROR "${config_file}: build.frontendDist: \"${dist}\" (${dist_dir}) is not a "
                        "folder of its own inside the project")
  endif()

  string(JSON count ERROR_VARIABLE error LENGTH "${text}" bundle icon)
  if(error)
    message(FATAL_ERROR "${config_file}: bundle.icon: ${error}")
  endif()
  set(icons "")
  set(icon_file "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON icon GET "${text}" bundle icon ${i})
      cmake_path(ABSOLUTE_PATH icon BASE_DIRECTORY ${PROJECT_SOURCE_DIR} NORMALIZE)
      list(APPEND icons ${icon})
      if(NOT icon_file AND icon MATCHES "\\.ico$")
        set(icon_file ${icon})
      endif()
    endforeach()
  endif()
  if(NOT icon_file OR NOT EXISTS ${icon_file})
    message(FATAL_ERROR "${config_file}: bundle.icon: no existing \".ico\" file for the "
                        "executable's icon")
  endif()
  foreach(key productName version)
    string(JSON value_${key} ERROR_VARIABLE error GET "${text}" ${key})
    if(error)
      message(FATAL_ERROR "${config_file}: ${key}: ${error}")
    endif()
  endforeach()

  set(MIRZU_CONFIG_FILE ${config_file} PARENT_SCOPE)
  set(MIRZU_FRONTEND_DIST ${dist_dir} PARENT_SCOPE)
  set(MIRZU_BUNDLE_ICONS ${icons} PARENT_SCOPE)
  set(MIRZU_ICON_FILE ${icon_file} PARENT_SCOPE)
  set(MIRZU_PRODUCT_NAME ${value_productName} PARENT_SCOPE)
  set(MIRZU_VERSION ${value_version} PARENT_SCOPE)
endfunction()
