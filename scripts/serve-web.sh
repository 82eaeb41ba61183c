#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Serves the built page on 127.0.0.1 (port 8080, or $PORT) and prints its address.
set -euo pipefail
dir=${1:-build-web/web}
port=${PORT:-8080}
echo "MIRAKO on the web: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
