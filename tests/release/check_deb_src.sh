#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# The set-up's deb-src entries are the machine's own deb entries of its release: options,
# mirrors, proxies and keys kept; comments, disabled stanzas and other suites left out.
#   check_deb_src.sh SOURCE_DIR
set -euo pipefail
src=$1
apt=$(mktemp -d)
trap 'rm -rf "$apt"' EXIT
mkdir -p "$apt/sources.list.d"
cat >"$apt/sources.list" <<'LIST'
# deb http://old.example/debian bookworm main
deb [arch=amd64 signed-by=/k.gpg] http://mirror.example/debian bookworm main contrib # note
deb http://mirror.example/debian bookworm-updates main
deb-src http://mirror.example/debian bookworm main
deb http://third.example/apt stable main
LIST
cat >"$apt/sources.list.d/proxy.sources" <<'SOURCES'
Types: deb
URIs: http://proxy.example:3142/debian
Suites: bookworm
  bookworm-security other
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 -----END PGP PUBLIC KEY BLOCK-----

# switched off
Types: deb
Enabled: no
URIs: http://off.example/debian
Suites: bookworm
Components: main

Types: deb deb-src
URIs: http://other.example/
Suites: nodistro
Components: main
SOURCES
printf 'deb http://ignored.example/ bookworm main\n' >"$apt/sources.list.d/x.list.disabled"
expected="# $apt/sources.list.d/mirako-deb-src.list
deb-src [arch=amd64 signed-by=/k.gpg] http://mirror.example/debian bookworm main contrib
deb-src http://mirror.example/debian bookworm-updates main
# $apt/sources.list.d/mirako-deb-src.sources
Types: deb-src
Suites: bookworm bookworm-security
URIs: http://proxy.example:3142/debian
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 -----END PGP PUBLIC KEY BLOCK-----"
got=$(MIRAKO_APT_DIR=$apt MIRAKO_CODENAME=bookworm "$src/scripts/deps.sh" deb-src)
if [ "$got" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$got") || true
  exit 1
fi
echo "deps.sh: the deb-src entries copy the machine's own"
