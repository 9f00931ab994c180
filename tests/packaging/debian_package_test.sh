#!/usr/bin/env bash
# Makes the Debian package from the build, as scripts/package does, and checks what it holds,
# that its Depends line is the one dpkg-shlibdeps computed from the programs, and that lintian
# finds no error in it.
# usage: debian_package_test.sh BUILD-DIR VERSION PROGRAM...
# shellcheck source=tests/packaging/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" || fail "cpack: $(cat "$work/cpack.log")"
deb="$work/kelvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work")"

echo "-- its files"
app_id="com.brasoltmarine.Kelvane"
expected=(
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/doc/kelvane/README.md usr/share/doc/kelvane/copyright usr/share/doc/kelvane/changelog.gz
  usr/share/doc/kelvane/examples/table-image.txt usr/share/doc/kelvane/examples/loader-hex-image.txt
  usr/share/man/man5/kelvane-images.5.gz
)
for program in "${programs[@]}"; do expected+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz"); done
for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected list (+ is in the package)"

echo "-- its Depends line"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# What dpkg-shlibdeps computes from the programs as they are installed.
mkdir -p "$work/shlibs/debian"
dpkg-deb -x "$deb" "$work/shlibs/root"
: >"$work/shlibs/debian/control"
computed="$(cd "$work/shlibs" && dpkg-shlibdeps -O "${programs[@]/#/root/usr/bin/}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
[ "$depends" = "$computed" ] || fail "Depends is not what dpkg-shlibdeps computes: '$computed'"
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
  [[ ", $depends," == *", $library ("* ]] || fail "Depends lacks a versioned $library"
done

echo "-- lintian"
lintian --fail-on error "$deb"
echo "PASS"
