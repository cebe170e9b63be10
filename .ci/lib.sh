# Sourced by .ci/run and by every check, so that each installs what it needs and runs from a
# fresh clone on its own.

# ci_install PACKAGE...: installs the Debian packages that are not installed yet, as root where
# apt-get exists (apt-get update first); elsewhere it names the missing ones and goes on, so
# that the step that needs them fails with its own message.
ci_install() {
  command -v dpkg-query >/dev/null || return 0
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qx 'install ok installed' ||
      missing+=("$package")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "-- installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    # The downloaded packages would stay in apt's cache, hundreds of megabytes after the
    # platform check's compilers and wine, on a CI disk that the checks need.
    if [ "${CI:-}" = true ]; then apt-get clean; fi
  else
    echo "-- missing Debian packages (not root, or no apt-get): ${missing[*]}" >&2
  fi
}

# What every preset build needs: CMake, make and the compiler.
ci_build_packages=(cmake make g++)
# What the Python module and its tests need, in the presets that build it.
ci_python_packages=(pybind11-dev python3-dev python3-numpy python3-pytest python3-distributed
  python3-mypy)

# skipped_tests BUILD_DIR: each test that CTest's last run in BUILD_DIR skipped, with the reason
# it gave (the first line after GoogleTest's "Skipped"), from the log that CTest keeps of every
# test's output: CTest's own summary names them only.
skipped_tests() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
       /: Skipped$/ {
         if ((getline reason) <= 0 || reason ~ /^\[  SKIPPED \]/) reason = "(no reason given)"
         if (!(name in seen)) print "   skipped " name ": " reason
         seen[name] = 1
       }' "$log"
}
