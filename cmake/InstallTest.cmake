# Installs the build into a fresh prefix, then builds the example host against
# it twice, as a host programmer would: with pkg-config alone, and as a CMake
# project through find_package. Runs both hosts.
#   -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DC_COMPILER= -DLIBDIR= [-DEXTRA_FLAGS=]
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
set(libdir ${prefix}/${LIBDIR})
foreach(file include/zelkar_barcode.h ${LIBDIR}/pkgconfig/zelkar_barcode.pc
             ${LIBDIR}/cmake/zelkar_barcode/zelkar_barcodeConfig.cmake
             ${LIBDIR}/libzelkar_barcode.so ${LIBDIR}/libzelkar_barcode.so.0
             bin/zelkar_example)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB versioned ${libdir}/libzelkar_barcode.so.0.*)
if(NOT versioned OR NOT IS_SYMLINK ${libdir}/libzelkar_barcode.so.0)
  message(FATAL_ERROR "the library is not installed under a versioned name")
endif()
run(objdump -p ${libdir}/libzelkar_barcode.so)
if(NOT last_output MATCHES "SONAME +libzelkar_barcode\\.so\\.0\n")
  message(FATAL_ERROR "SONAME is not libzelkar_barcode.so.0:\n${last_output}")
endif()

# 1. pkg-config alone.
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run(pkg-config --cflags --libs zelkar_barcode)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
run(${C_COMPILER} ${extra} ${SOURCE_DIR}/examples/host.c ${flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/host)
run(${WORK_DIR}/host)
if(NOT last_output MATCHES "read back")
  message(FATAL_ERROR "the host built with pkg-config printed:\n${last_output}")
endif()

# 2. A CMake project.
file(WRITE ${WORK_DIR}/project/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(host C)
find_package(zelkar_barcode 0.1 REQUIRED)
add_executable(host ${SOURCE_DIR}/examples/host.c)
target_compile_options(host PRIVATE ${EXTRA_FLAGS})
target_link_options(host PRIVATE ${EXTRA_FLAGS})
target_link_libraries(host PRIVATE zelkar_barcode::zelkar_barcode)
")
run(${CMAKE_COMMAND} -S ${WORK_DIR}/project -B ${WORK_DIR}/project/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/project/build)
run(${WORK_DIR}/project/build/host)
if(NOT last_output MATCHES "read back")
  message(FATAL_ERROR "the host built with CMake printed:\n${last_output}")
endif()
# The installed example program finds its library beside it.
run(${prefix}/bin/zelkar_example)
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "installed, and hosts built with pkg-config and with find_package")
