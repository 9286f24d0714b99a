# Sourced by the set-up scripts. install_missing LABEL [--arch ARCH] PACKAGE...
# installs those packages that are not installed yet, through sudo when not run as root,
# with one line naming them; prints nothing when every one is there. --arch first adds a
# foreign architecture to dpkg, for packages named NAME:ARCH.
install_missing() {
  local label=$1 arch=""
  shift
  if [ "${1:-}" = "--arch" ]; then arch=$2; shift 2; fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "$label: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if [ -n "$arch" ]; then
    dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
  fi
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}
