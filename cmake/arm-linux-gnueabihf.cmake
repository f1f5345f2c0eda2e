# armhf (32-bit Raspberry Pi OS and other armhf Debian systems).
set(ZANDROFT_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/cross_toolchain.cmake)
