#!/usr/bin/env bash
# Packs the built tree as the Debian package, unpacks it into a scratch root
# and checks it as an installed program: the desktop entry and AppStream
# data validate, lintian reports no error, and the unpacked program starts
# from that root with a fresh data folder up to its sign-in dialog.
# Usage: check_package.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pack/vydl_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | tee "$work/depends"
for need in libwxgtk3.2 fonts-wqy-microhei wx3.2-i18n libsqlite3 libsodium; do
  grep -q "$need" "$work/depends" || fail "Depends lacks $need"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vydl usr/share/applications/vydl.desktop usr/share/metainfo/org.vydl.Vydl.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/vydl.svg usr/share/icons/hicolor/48x48/apps/vydl.png \
         usr/share/doc/vydl/copyright usr/share/doc/vydl/changelog.gz; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done

desktop-file-validate "$root/usr/share/applications/vydl.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.vydl.Vydl.metainfo.xml" || fail "appstreamcli validate"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"

# Started from the unpacked root, away from the sources and the build, as a
# new user: on the test run's display when there is one, else on its own.
mkdir -p "$work/home" "$work/data" "$work/config"
cd "$work/home"
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")
env -u VYDL_TEST HOME="$work/home" VYDL_DATA_DIR="$work/data" XDG_CONFIG_HOME="$work/config" \
  "${display[@]}" bash -c '
    "$1" & pid=$!
    for _ in $(seq 1 120); do
      if xwininfo -root -tree | grep -F "\"打开岱湖帆数据文件\""; then
        import -window root "$2" || true
        kill $pid; wait $pid 2>/dev/null || true
        exit 0
      fi
      kill -0 $pid 2>/dev/null || { echo "the program ended"; exit 1; }
      sleep 0.5
    done
    kill $pid; exit 1' _ "$root/usr/bin/vydl" "$build/package-signin.png" >"$work/start.log" 2>&1 ||
  { cat "$work/start.log"; fail "the unpacked program showed no sign-in dialog"; }
cat "$work/start.log"
echo "screenshot: $build/package-signin.png"
echo "package check passed"
