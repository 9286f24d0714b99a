# Cross-building for 64-bit ARM Linux with Debian's cross compiler and the arm64 libraries
# of its multiarch (tools/setup-cross.sh installs both): the phone's configuration off the
# desktop, for make cross-check.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The arm64 libraries sit beside the desktop's in /usr/lib/aarch64-linux-gnu; only their
# own pkg-config files are read.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
