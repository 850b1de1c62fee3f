#!/usr/bin/env bash
# One interop test: writes FORMAT files from the library's own fixed grid
# (origin "library") or with the built kestrum from a thinned model (origin
# "kestrum"), and has the format's own ecosystem read them back.
#   run_interop.sh FORMAT ORIGIN INTEROP_WRITER KESTRUM
# Exit 77 (skipped) when a reader is missing, unless KESTRUM_REQUIRE_INTEROP=1,
# which makes a missing reader a failure.
set -euo pipefail
format=$1 origin=$2 writer=$3 kestrum=$4
here=$(cd "$(dirname "$0")" && pwd)
# The readers come as Debian packages for the system's Python.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

missing() {
  local message="interop $format: missing $1; install it with .ci/install-interop-tools"
  if [ "${KESTRUM_REQUIRE_INTEROP:-0}" = 1 ]; then
    echo "FAILED: $message"
    exit 1
  fi
  echo "SKIPPED: $message"
  exit 77
}

case $format in
  vtk)
    "$python" -c 'import vtk' 2>/dev/null || missing "VTK's Python module (Debian package python3-vtk9)" ;;
  nrrd)
    unu=$(command -v unu || command -v teem-unu || true)
    [ -n "$unu" ] || missing "teem's unu (Debian package teem-apps)" ;;
  msh)
    command -v gmsh >/dev/null || missing "gmsh (Debian package gmsh)"
    "$python" -c 'import gmsh' 2>/dev/null || missing "Gmsh's Python module (Debian package python3-gmsh)" ;;
  schematic)
    command -v node >/dev/null || missing "node (Debian package nodejs)"
    [ -f "$here/node_modules/prismarine-nbt/package.json" ] ||
      missing "the NBT parser prismarine-nbt (npm package, in tests/interop/node_modules)" ;;
  *)
    echo "FAILED: unknown format $format"
    exit 1 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$origin" = library ]; then
  "$writer" pattern "$work" >"$work/writer.log" || { cat "$work/writer.log"; exit 1; }
  file=$work/out.$format
else
  "$writer" model "$work" >"$work/writer.log" || { cat "$work/writer.log"; exit 1; }
  (cd "$work" && "$kestrum" -t "$format" model.mosset && "$kestrum" -t mosset model.mosset) \
    >"$work/kestrum.log" || { cat "$work/kestrum.log"; exit 1; }
  "$writer" expect "$work/thinned.mosset" "$work/expected.txt" >"$work/writer.log" ||
    { cat "$work/writer.log"; exit 1; }
  file=$work/thinned.$format
fi
[ -s "$file" ] || { echo "FAILED: $file was not written"; exit 1; }

case $format in
  vtk) "$python" "$here/check_vtk.py" "$file" "$work/expected.txt" ;;
  nrrd) "$python" "$here/check_nrrd.py" "$unu" "$file" "$work/expected.txt" ;;
  msh) "$python" "$here/check_msh.py" "$file" "$work/expected.txt" ;;
  schematic) node "$here/check_schematic.js" "$file" "$work/expected.txt" ;;
esac
