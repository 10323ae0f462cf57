# SPDX-License-Identifier: GPL-3.0-or-later
# Package lists, shared by the quick-start, test and GIMP 3 root scripts.
# Debian 12 has GIMP 2.10, Debian 13 and testing a GIMP 3: the lists differ
# by the major version of the GIMP that the machine's Debian offers.

# What every build needs, whichever GIMP: the batch command links libvips
# and libjpeg, the GEGL operation GEGL and babl; gettext compiles the
# translations (and makes their template); cpack's .deb needs file and
# dpkg-dev (dpkg-shlibdeps), so that a machine the quick start set up builds
# the package too.
COMMON_BUILD_PACKAGES="g++ cmake make pkg-config libvips-dev libjpeg-dev libexif-dev libgegl-dev\
  libbabl-dev gettext dpkg-dev file"
GIMP2_BUILD_PACKAGES="gimp libgimp2.0-dev $COMMON_BUILD_PACKAGES"
GIMP3_BUILD_PACKAGES="gimp libgimp-3.0-dev $COMMON_BUILD_PACKAGES"

# What the tests use besides: GoogleTest, X without a screen, the tools that
# drive and read it, decoders and a metadata reader (ExifTool) for
# independent checks, and cpack's helpers; lintian checks the .deb
# against Debian's policy;
# locales gives localedef, which makes the German locale the translation
# tests run in.
COMMON_TEST_PACKAGES="libgtest-dev xvfb xauth xdotool xclip openbox imagemagick libjpeg-turbo-progs\
  gegl dpkg-dev file lintian locales libimage-exiftool-perl"
# Debian 12: GIMP 2.10 here, GIMP 3 in Debian roots made with debootstrap;
# MPFR as a third evaluation of the model; aarch64 under qemu.
# clang with its runtimes builds the sanitizer and fuzzing variants: Debian's
# libclang-rt-dev, like clang itself, follows the release's default LLVM, so
# the two always match (on Debian 12 it brings libclang-rt-14-dev); llvm
# gives llvm-symbolizer, without which a sanitizer's report has no function
# names and the suppressions, which go by name, match nothing. Debian's
# photos feed the filter's and the batch command's real-image cases and the
# photos Auto is judged on.
GIMP2_TEST_PACKAGES="$GIMP2_BUILD_PACKAGES $COMMON_TEST_PACKAGES gtk2-engines-pixbuf libmpfr-dev\
  g++-aarch64-linux-gnu qemu-user debootstrap clang libclang-rt-dev llvm mate-backgrounds\
  lomiri-wallpapers plasma-workspace-wallpapers clang-format"
# The Debian 13 and testing roots: GIMP 3 with its Python, for the GIMP 3 labels.
GIMP3_PACKAGES="$GIMP3_BUILD_PACKAGES $COMMON_TEST_PACKAGES python3 python3-gi gir1.2-gimp-3.0"
# A machine with GIMP 3 runs every label itself: the roots' packages, and what
# the sanitizer, fuzzing, MPFR, aarch64 and real-photo cases need.
GIMP3_TEST_PACKAGES="$GIMP3_PACKAGES libmpfr-dev g++-aarch64-linux-gnu qemu-user clang\
  libclang-rt-dev llvm mate-backgrounds lomiri-wallpapers\
  plasma-workspace-wallpapers clang-format"
