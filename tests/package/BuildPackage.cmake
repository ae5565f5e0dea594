# cmake -DCPACK=... -DBUILD_DIR=... -DOUT=... -P BuildPackage.cmake
# Makes the Debian package of the built tree in OUT (its own cpack folder, so
# the build tree is left as it is) and leaves there: the package, its control
# fields (control.txt), its file list (contents.txt) and its files unpacked
# under root/.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${OUT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (${rc}):\n${out}")
endif()
file(GLOB debs ${OUT}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, expected one:\n${out}")
endif()
function(dpkg_deb)
  execute_process(COMMAND dpkg-deb ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-deb ${ARGN} failed (${rc})")
  endif()
endfunction()
dpkg_deb(-f ${debs} OUTPUT_FILE ${OUT}/control.txt)
dpkg_deb(-c ${debs} OUTPUT_FILE ${OUT}/contents.txt)
dpkg_deb(-x ${debs} ${OUT}/root)
message(STATUS "Package ${debs} unpacked into ${OUT}/root")
