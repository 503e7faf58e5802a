#!/usr/bin/env bash
# Installs a build into a temporary prefix and uses it as a host developer
# would: two tiny hosts, one found with find_package(Vorn) and one with
# pkg-config, run the content finder on a generated file and print the same
# segments as the installed vorn tool; then the Debian package of the same
# build lists the expected files and its vorn runs from an unpacked copy.
# Arguments: BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(cd "$prefix" && ls -d lib*/ | head -n 1)
libdir=${libdir%/}
for file in include/vorn/VornComponent.h include/vorn/VornCodec.h "$libdir/libuVornCodec.so" \
    "$libdir/cmake/Vorn/VornConfig.cmake" "$libdir/pkgconfig/vorn.pc" bin/vorn share/man/man1/vorn.1; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
soname=$(objdump -p "$prefix/$libdir/libvorn.so" | awk '/SONAME/ {print $2}')
[ "$soname" = libvorn.so.0 ] || fail "libvorn.so has SONAME '$soname'"
# Public headers only: the component's own folders stay in the source tree.
extra=$(cd "$prefix/include/vorn" && ls | grep -v '^Vorn[A-Za-z]*\.h$' | grep -vx analysis || true)
[ -z "$extra" ] || fail "internal headers installed: $extra"
[ ! -e "$prefix/$libdir/libvorn_static.a" ] || fail "the object archive was installed"

# Two quiet pauses in a tone: the finder cuts there.
media=$work/pauses.wav
ffmpeg -y -hide_banner -loglevel error -f lavfi \
  -i "sine=frequency=440:sample_rate=22050:duration=300,volume='if(between(t,100,103)+between(t,200,203),0,1)':eval=frame" \
  -ac 1 "$media"

export LD_LIBRARY_PATH=$prefix/$libdir
expected=$("$prefix/bin/vorn" find "$media" --framework audio --format csv --quiet | tail -n +2 | wc -l)
[ "$expected" -gt 0 ] || fail "the installed vorn found no segment"

cmake -S "$source/tests/install/host" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-host" >/dev/null
cmake_out=$("$work/cmake-host/installed_host" "$media")
"$work/cmake-host/analysis_host" || fail "the analysis library's host"
[ -e "$prefix/include/vorn/analysis/pass/AnalysisPass.h" ] || fail "the analysis library's header is not installed"
[ ! -e "$prefix/include/vorn/analysis/pass/SampleQueue.h" ] || fail "the pass's machinery was installed"

PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
c++ -std=c++17 -o "$work/pc-host" "$source/tests/install/host/InstalledHost.cpp" $(pkg-config --cflags --libs vorn) -ldl
pc_out=$("$work/pc-host" "$media")

[ "$(echo "$cmake_out" | wc -l)" -eq "$expected" ] || fail "find_package host: '$cmake_out', vorn: $expected segments"
[ "$cmake_out" = "$pc_out" ] || fail "pkg-config host differs: '$pc_out' vs '$cmake_out'"
echo "hosts: $expected segments"
unset LD_LIBRARY_PATH

# The Debian package.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/vorn_*_amd64.deb)
listing=$(dpkg-deb -c "$deb")
for file in ./usr/bin/vorn ./usr/include/vorn/VornComponent.h ./usr/share/man/man1/vorn.1 libvorn.so.0 \
    libuVornCodec.so /pkgconfig/vorn.pc /cmake/Vorn/VornConfig.cmake; do
  # a here-string, not a pipe: grep -q stops reading at the first match, and
  # under pipefail the writer's broken pipe would count as a miss
  grep -q -- "$file" <<< "$listing" || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libavcodec <<< "$depends" || fail "the package does not depend on libavcodec: $depends"
dpkg-deb -x "$deb" "$work/unpacked"
"$work/unpacked/usr/bin/vorn" --version | grep -q '^vorn ' || fail "vorn --version from the package"
unpacked=$("$work/unpacked/usr/bin/vorn" find "$media" --framework audio --format csv --quiet | tail -n +2 | wc -l)
[ "$unpacked" -eq "$expected" ] || fail "the unpacked vorn found $unpacked segments, not $expected"
echo "package: $(basename "$deb"), Depends: $depends"
