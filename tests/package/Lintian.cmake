# cmake -DOUT=... -P Lintian.cmake
# lintian on the package package_build left in OUT, every level shown
# (errors, warnings, information, pedantic): any tag that the package does
# not override with its reason fails the test.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is not installed (scripts/install-deps.sh installs it)")
endif()
file(GLOB debs ${OUT}/*.deb)
execute_process(COMMAND ${LINTIAN} --info --display-info --pedantic --fail-on error,warning,info,pedantic ${debs}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EWIPX]: ")
  message(FATAL_ERROR "lintian found something in ${debs} (exit ${rc}):\n${out}${err}")
endif()
