#!/bin/sh
# Installs those of the Debian packages named that are missing, with sudo
# unless run as root. make.sh gives it the packages of its lists, and the
# benchmarks those they use.
#
#     ./install-packages.sh PACKAGE...
set -eu
missing=""
for package in "$@"; do
	dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
		|| missing="$missing $package"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
