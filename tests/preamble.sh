# Shared by the shell tests (sourced first): the skip when a tool is
# missing, the editor of the build, a scratch folder removed at the end, and
# the line that fails the test.
# The helpers sourced after this one (tests/host/tmux.sh, xsession.sh) set a
# trap of their own, which removes $work too, and tell more on a failure
# through fail_detail.

# Skipped (exit 77) unless every tool named is on PATH.
need() {  # tool...
  for tool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
  done
}

# $bin: the editor in the build folder; none there fails the test.
find_editor() {  # BUILD_DIR
  bin=$(cd "$1" && pwd)/vordane
  [ -x "$bin" ] || { echo "no $bin"; exit 1; }
}

# Fails the test: "FAIL: what", then what fail_detail adds (its arguments
# are fail's).
fail() {  # what [...]
  echo "FAIL: $1"
  fail_detail "$@" || true
  exit 1
}
fail_detail() { :; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
