# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (posix threads), and runs the results under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(GAVELIN_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${GAVELIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAVELIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${GAVELIN_MINGW_PREFIX}-windres)
set(CMAKE_MC_COMPILER  ${GAVELIN_MINGW_PREFIX}-windmc)
set(CMAKE_DLLTOOL      ${GAVELIN_MINGW_PREFIX}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${GAVELIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Everything links the runtime statically: a plug-in that needs libgcc_s or libstdc++ beside it fails to load (126).
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
