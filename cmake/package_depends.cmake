# Run by cpack (CPACK_PROJECT_CONFIG_FILE): the package's Depends, computed by dpkg-shlibdeps
# from the shared libraries the program links, so that no hand-written list goes stale. Only
# the program is looked at: the window library's toolkit stays a recommendation, since the
# program runs without it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(scratch "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
file(MAKE_DIRECTORY "${scratch}/debian")
file(WRITE "${scratch}/debian/control" "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
execute_process(
  COMMAND dpkg-shlibdeps -O "-e${CPACK_ZELK_PROGRAM_FILE}"
  WORKING_DIRECTORY "${scratch}"
  OUTPUT_VARIABLE shlibdeps
  ERROR_VARIABLE shlibdeps_errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT shlibdeps MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps could not compute the package's dependencies: ${shlibdeps_errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
