# The cross build shared by the per-target toolchain files, which set ZANDROFT_CROSS_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first: Debian's crossbuild-essential and the target's multiarch -dev
# packages (libncurses-dev, libgtest-dev for that architecture) under /usr/lib/<triple>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ZANDROFT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZANDROFT_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZANDROFT_CROSS_TRIPLE})
# pkg-config (which FindCurses asks) reads the target's .pc files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZANDROFT_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
