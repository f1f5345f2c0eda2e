# arm64 (64-bit Raspberry Pi OS and other arm64 Debian systems).
set(ZANDROFT_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross_toolchain.cmake)
