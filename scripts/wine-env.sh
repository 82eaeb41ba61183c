# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Sourced by every script that runs the Windows programs under wine. No Mono or Gecko prompts,
# and none of wine's own copies of DLLs that Windows does not have (wine 8 brings zlib1.dll): a
# program that needs one must find it beside itself, as on a player's machine, or fail.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;zlib1=n"
