# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# Sourced by every script that runs the Windows programs under wine: no Mono or Gecko prompts.
# Wine's own copies of DLLs that Windows does not have would hide a DLL missing from a release;
# the only one wine 8 brings, zlib1.dll, cannot be turned off (WINEDLLOVERRIDES zlib1=n), as
# wine's own user32.dll imports it and no program starts without that. So the releases' import
# check (scripts/check-dlls.sh, on the zip and on the installed folder) is what stands guard.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
