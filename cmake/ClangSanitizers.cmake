# The clang sanitizer builds: VOLTARYX_CLANG_SANITIZERS names the sanitizers
# (address,undefined,function or thread). The address and undefined-behaviour
# runtime is the shared one, so that the module links against it and the
# module's link still refuses undefined symbols; programs find it through
# their run path. The thread sanitizer's shared runtime crashes at start-up
# with clang 14, so that build takes the static runtime into each program,
# and the module's sanitizer calls are left for the program to resolve.
# VOLTARYX_FUZZ adds libFuzzer's coverage to everything and builds fuzz/.
set(VOLTARYX_CLANG_SANITIZERS "" CACHE STRING "clang sanitizers to build with, e.g. address,undefined,function or thread")
option(VOLTARYX_FUZZ "Build the libFuzzer targets of fuzz/ (clang, with VOLTARYX_CLANG_SANITIZERS)" OFF)

if(VOLTARYX_CLANG_SANITIZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VOLTARYX_CLANG_SANITIZERS needs clang++ (CMAKE_CXX_COMPILER)")
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
    OUTPUT_VARIABLE voltaryx_sanitizer_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  add_compile_options(-fsanitize=${VOLTARYX_CLANG_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VOLTARYX_CLANG_SANITIZERS})
  if(NOT VOLTARYX_CLANG_SANITIZERS MATCHES "thread")
    add_link_options(-shared-libsan "-Wl,-rpath,${voltaryx_sanitizer_runtime_dir}")
  endif()
endif()

# After the module targets exist: with the static thread-sanitizer runtime
# the module cannot be linked with every symbol defined.
function(voltaryx_clang_sanitizer_module_links)
  if(VOLTARYX_CLANG_SANITIZERS MATCHES "thread")
    foreach(module Voltaryx VoltaryxShopTest)
      if(TARGET ${module})
        get_target_property(options ${module} LINK_OPTIONS)
        list(REMOVE_ITEM options "-Wl,--no-undefined")
        set_target_properties(${module} PROPERTIES LINK_OPTIONS "${options}")
      endif()
    endforeach()
  endif()
endfunction()
if(VOLTARYX_FUZZ)
  if(NOT VOLTARYX_CLANG_SANITIZERS)
    message(FATAL_ERROR "VOLTARYX_FUZZ needs VOLTARYX_CLANG_SANITIZERS")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
