# What both Windows cross builds share, for the triple in
# VOLTARYX_MINGW_TRIPLE and the Wine architecture in VOLTARYX_WINEARCH (set
# by the toolchain file that includes this one). Programs built here run
# under Wine through scripts/wine-run, with a Wine prefix kept inside the
# build directory.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VOLTARYX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOLTARYX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VOLTARYX_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${VOLTARYX_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump of the target binutils")

set(CMAKE_FIND_ROOT_PATH /usr/${VOLTARYX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and the module carry their runtime inside: no libgcc,
# libstdc++ or winpthread DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;--prefix;${CMAKE_BINARY_DIR}/wine-prefix;--arch;${VOLTARYX_WINEARCH}")
