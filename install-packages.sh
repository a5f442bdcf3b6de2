#!/bin/sh
# Installs those of the Debian packages named that are missing, with sudo
# unless run as root. make.sh gives it the packages of its lists, and the
# benchmarks those they use; apt-get's options go before them.
#
#     ./install-packages.sh [--no-install-recommends] PACKAGE...
set -eu
options=""
while [ $# -gt 0 ] && [ "${1#-}" != "$1" ]; do
	options="$options $1"
	shift
done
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
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $options $missing >/dev/null
