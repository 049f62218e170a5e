# Cross build for 64-bit Windows with Debian's mingw-w64 (posix
# thread model).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(VOLTARYX_MINGW_TRIPLE x86_64-w64-mingw32)
set(VOLTARYX_WINEARCH win64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
