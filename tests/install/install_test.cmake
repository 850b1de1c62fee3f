# Installs the build tree into a fresh prefix, builds the program of
# consumer/ against the installed package, and checks that it thins a model
# to what the installed kestrum writes.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DMODEL=... -DGENERATOR=...
#         -DCXX_COMPILER=... -DCXX_FLAGS=... -DBUILD_TYPE=...
#         -DBINDIR=... -DLIBDIR=... -DINCLUDEDIR=... -P install_test.cmake
# (the install directories as the project configured them)
set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(installed
    ${BINDIR}/kestrum
    ${LIBDIR}/libkestrum_voxel.a
    ${LIBDIR}/libkestrum_support.a
    ${LIBDIR}/cmake/kestrum/kestrumConfig.cmake
    ${LIBDIR}/cmake/kestrum/kestrumConfigVersion.cmake
    ${INCLUDEDIR}/kestrum/Voxels.h
    ${INCLUDEDIR}/kestrum/Vector.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# Every installed header must compile on its own: none may need a header
# that stays behind in the source tree.
file(GLOB headers ${prefix}/${INCLUDEDIR}/kestrum/*.h)
set(sources "")
foreach(header ${headers})
  get_filename_component(name ${header} NAME_WE)
  set(source ${WORK_DIR}/header_${name}.cc)
  file(WRITE ${source} "#include \"${header}\"\n")
  list(APPEND sources ${source})
endforeach()

run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${consumer_build} -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=${BUILD_TYPE} "-DEXTRA_SOURCES=${sources}")
run(${CMAKE_COMMAND} --build ${consumer_build})

run(${consumer_build}/thin_count ${MODEL})
if(NOT run_output MATCHES "\nskeleton voxels: ([0-9]+)\n$")
  message(FATAL_ERROR "no count in:\n${run_output}")
endif()
set(count ${CMAKE_MATCH_1})

file(MAKE_DIRECTORY ${WORK_DIR}/run)
execute_process(COMMAND ${prefix}/${BINDIR}/kestrum ${MODEL}
  WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "\nWrote ([0-9]+) set voxels out of ")
  message(FATAL_ERROR "the installed kestrum failed (${status}):\n${out}")
endif()
if(NOT count EQUAL CMAKE_MATCH_1)
  message(FATAL_ERROR "thin_count kept ${count} voxels, kestrum ${CMAKE_MATCH_1}")
endif()
message(STATUS "both keep ${count} voxels")
file(REMOVE_RECURSE ${WORK_DIR})
