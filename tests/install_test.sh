#!/usr/bin/env bash
# The installed game and the Debian package play without the source tree: installs the build given
# (never building it again) into a scratch prefix, and makes the package and unpacks it with dpkg -x
# into a scratch root; from each, in a scratch folder and with no PHALANX_CONTENT, level 1 is won
# keeping left, `check` finds the installed content clean, and with the installed content gone the
# game names the missing folder instead of reading the source tree's.
#   tests/install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset PHALANX_CONTENT
cd "$scratch"
echo "0.5 stick -1 0" >left.txt

fail() { echo "install_test: $*" >&2; exit 1; }

plays() {  # plays(prefix, what)
  local prefix=$1 what=$2 out
  out=$("$prefix/bin/phalanx" play --headless --level 1 --json --input left.txt | tail -n 1)
  [[ $out == *'"outcome": "won"'* ]] || fail "$what: level 1 was not won: $out"
  out=$("$prefix/bin/phalanx" check --quiet 2>&1) || fail "$what: check of the installed content: $out"
  for f in share/phalanx/start.json share/phalanx/fonts/LeagueSpartan-Black.otf share/phalanx/fonts/DejaVuSans-Bold.ttf share/doc/phalanx/LICENSE \
    share/doc/phalanx/THIRD-PARTY.md share/applications/phalanx.desktop \
    share/icons/hicolor/256x256/apps/phalanx.png; do
    [ -f "$prefix/$f" ] || fail "$what: $f is not installed"
  done
  mv "$prefix/share/phalanx" "$prefix/share/phalanx-away"
  if out=$("$prefix/bin/phalanx" play --headless --level 1 --json 2>&1); then
    fail "$what: played without its content: $out"
  fi
  [[ $out == *"$prefix/share/phalanx"* ]] || fail "$what: the message does not name the content folder: $out"
  mv "$prefix/share/phalanx-away" "$prefix/share/phalanx"
  echo "install_test: $what: level 1 won, content checked, a missing content folder named"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
plays "$scratch/prefix" "cmake --install"

(cd "$build" && cpack -G DEB -B "$scratch/package" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >/dev/null)
deb=$(ls "$scratch"/package/phalanx_*.deb)
dpkg-deb --field "$deb" Package Version Depends | grep -q '^Depends: .*libsdl2' || fail "the package depends on no SDL2"
dpkg -x "$deb" "$scratch/root"
plays "$scratch/root/usr" "dpkg -x $(basename "$deb")"
