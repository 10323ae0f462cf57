# Package lists, shared by the quick-start and test scripts.
BUILD_PACKAGES="g++ cmake make pkg-config libgimp2.0-dev gimp"
TEST_PACKAGES="$BUILD_PACKAGES libgtest-dev xvfb xdotool xclip imagemagick gtk2-engines-pixbuf dpkg-dev libmpfr-dev\
  g++-aarch64-linux-gnu qemu-user"
# Inside the Debian 13 root (scripts/gimp3-root.sh), or on a Debian 13 host:
# GIMP 3 with its Python and Script-Fu, the build tools and what the tests use.
GIMP3_PACKAGES="gimp libgimp-3.0-dev g++ make cmake pkg-config xvfb xauth xdotool xclip openbox\
  python3 python3-gi gir1.2-gimp-3.0 libgtest-dev libgegl-dev libbabl-dev gegl dpkg-dev file\
  libvips-dev libjpeg-dev libjpeg-turbo-progs libexif-dev imagemagick"
