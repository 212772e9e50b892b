# Shared compile settings. Texts are GBK in memory: GCC turns the UTF-8 sources'
# narrow literals into GB18030 (a superset of GBK). Clang cannot, so the fuzz
# build keeps UTF-8 literals; nothing may rely on a literal's byte length.
function(velmoran_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # GCC 12 at -O3 takes the memcpy of an inlined std::string concatenation
  # for an overlapping copy (fixed in GCC 13). Only the Release build inlines
  # that deep; the other builds keep the warning for our own code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  if(VELMORAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=GB18030)
  endif()
endfunction()

# Libraries build in unity batches when VELMORAN_UNITY is on; a file-local
# name must therefore be unique within its library.
function(velmoran_unity target)
  if(VELMORAN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMORAN_UNITY_BATCH})
  endif()
endfunction()

# One static library per folder, made of every source in it (sub-folders too)
# but the files named after EXCLUDE (relative to the folder), which another
# library of the folder builds.
function(velmoran_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main/main\\.cpp$")
  foreach(name ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${stub} "// This folder has no sources yet.\n")
    set(srcs ${stub})
  endif()
  add_library(${target} STATIC ${srcs})
  # Includes name their folder from the repository root ("data/CardStore.h").
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  velmoran_target_options(${target})
  velmoran_unity(${target})
endfunction()
