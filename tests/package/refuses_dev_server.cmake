# A build configured for the development server is refused by CPack before it packages anything,
# with the command that switches it back. Run as
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P refuses_dev_server.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
          -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRZU_DEV_SERVER=ON
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the dev-server build failed:\n${output}")
endif()
execute_process(
  COMMAND ${CMAKE_CPACK_COMMAND} --config CPackConfig.cmake
  WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE packaged)
file(GLOB packages ${WORK_DIR}/*.deb)
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(packaged EQUAL 0 OR packages)
  message(FATAL_ERROR "CPack packaged a dev-server build (exit ${packaged}, ${packages}):\n${output}")
endif()
if(NOT flat MATCHES "cmake --preset dev -DMIRZU_DEV_SERVER=OFF")
  message(FATAL_ERROR "CPack's refusal does not say how to switch back:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
