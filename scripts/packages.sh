# Package lists, shared by the quick-start and test scripts.
BUILD_PACKAGES="g++ cmake make pkg-config libgimp2.0-dev gimp"
TEST_PACKAGES="$BUILD_PACKAGES libgtest-dev xvfb xdotool xclip imagemagick gtk2-engines-pixbuf dpkg-dev libmpfr-dev\
  g++-aarch64-linux-gnu qemu-user"
