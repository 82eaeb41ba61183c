#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
# mirako-launch in a scratch prefix, with a stand-in game that notes the folder it runs in and its
# arguments: how the picture folder is found, made and seeded, and what is refused.
#   tests/launcher/check-launcher.sh [LAUNCHER]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
launcher=${1:-$top/desktop/mirako-launch}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$work/prefix
mkdir -p "$prefix/games" "$prefix/share/mirako/pictures"
cp "$launcher" "$prefix/games/mirako-launch"
cat >"$prefix/games/mirako" <<'GAME'
#!/bin/sh
[ "${1:-}" = --version ] && { echo "mirako 9.99"; exit 0; }
{ pwd; for a; do echo "arg $a"; done; } >"$MIRAKO_TEST_LOG"
GAME
chmod +x "$prefix/games/mirako" "$prefix/games/mirako-launch"
for p in DOG.PCX CAT.PCX SEA.SCR; do echo "bundled $p" >"$prefix/share/mirako/pictures/$p"; done

# Runs the launcher in a fresh home; what it printed in $out, its status in $status.
launch() {
  log=$work/game.log
  rm -f "$log"
  out=$( (cd "$work/cwd" && env "$@" MIRAKO_TEST_LOG="$log" "$prefix/games/mirako-launch" "${args[@]}") 2>&1)
  status=$?
}
fresh() {
  rm -rf "$work/home" "$work/cwd"
  mkdir -p "$work/home" "$work/cwd"
  home=$work/home
  folder=$home/.local/share/mirako
  args=()
}
pictures() { (cd "$folder" && ls | grep -iE '\.(pcx|scr)$' | sort | tr '\n' ' '); }
started_in() { [ -f "$log" ] && [ "$(head -1 "$log")" = "$1" ]; }

# A first start makes the folder and seeds it; the game runs there.
fresh
launch -u XDG_DATA_HOME HOME="$home"
[ "$(pictures)" = "CAT.PCX DOG.PCX SEA.SCR " ] || fail "first start seeded: $(pictures)"
started_in "$folder" || fail "first start: the game did not run in $folder"

# A folder that exists but holds no picture (made by hand, or an emptied one) is seeded.
for mark in no yes; do
  fresh
  mkdir -p "$folder"
  echo save >"$folder/MIRAKO.SAV"
  [ $mark = yes ] && : >"$folder/.mirako-seeded"
  launch -u XDG_DATA_HOME HOME="$home"
  [ "$(pictures)" = "CAT.PCX DOG.PCX SEA.SCR " ] || fail "empty folder (mark $mark) seeded: $(pictures)"
  [ "$(cat "$folder/MIRAKO.SAV")" = save ] || fail "empty folder: MIRAKO.SAV changed"
done

# An interrupted first start: the missing bundled pictures come in, the player's files stay,
# a picture of the same name in another case counts as there.
fresh
mkdir -p "$folder"
echo mine >"$folder/dog.pcx"
echo "bundled CAT.PCX" >"$folder/CAT.PCX"
echo mine >"$folder/OWN.PCX"
launch -u XDG_DATA_HOME HOME="$home"
[ "$(pictures)" = "CAT.PCX OWN.PCX SEA.SCR dog.pcx " ] || fail "interrupted start: $(pictures)"
[ "$(cat "$folder/dog.pcx")" = mine ] || fail "interrupted start: the player's dog.pcx was replaced"
[ -z "$(ls -A "$folder" | grep '\.part$')" ] || fail "interrupted start: a .part file was left"

# Once seeded, a picture the player removed stays removed and nothing is replaced.
rm "$folder/SEA.SCR"
echo changed >"$folder/CAT.PCX"
launch -u XDG_DATA_HOME HOME="$home"
[ "$(pictures)" = "CAT.PCX OWN.PCX dog.pcx " ] || fail "seeded folder changed: $(pictures)"
[ "$(cat "$folder/CAT.PCX")" = changed ] || fail "seeded folder: CAT.PCX was replaced"

# Three launches at once on an empty folder, ten rounds: every picture whole, not a line said,
# and the mark written by whichever launch completed the set.
big=$work/big
mkdir -p "$big"
for p in ONE.PCX TWO.PCX THREE.SCR; do head -c 3000000 /dev/urandom >"$big/$p"; done
saved=$prefix/share/mirako/pictures.small
mv "$prefix/share/mirako/pictures" "$saved"
cp -r "$big" "$prefix/share/mirako/pictures"
for round in 1 2 3 4 5 6 7 8 9 10; do
  fresh
  pids=()
  for k in 1 2 3; do
    (cd "$work/cwd" && HOME="$home" MIRAKO_TEST_LOG=$work/game.$k.log \
      "$prefix/games/mirako-launch" >"$work/out.$k" 2>&1) &
    pids+=($!)
  done
  wait "${pids[@]}"
  said=$(cat "$work"/out.1 "$work"/out.2 "$work"/out.3)
  [ -z "$said" ] || fail "three at once (round $round) said: $said"
  [ -e "$folder/.mirako-seeded" ] || fail "three at once (round $round): no mark"
  for p in ONE.PCX TWO.PCX THREE.SCR; do
    cmp -s "$big/$p" "$folder/$p" || fail "three at once (round $round): $p not whole"
  done
  [ -z "$(ls -A "$folder" | grep '\.part$')" ] || fail "three at once (round $round): a .part was left"
done
rm -rf "$prefix/share/mirako/pictures"
mv "$saved" "$prefix/share/mirako/pictures"

# XDG_DATA_HOME: an absolute one is used, a relative one ignored (nothing under the current folder).
fresh
launch HOME="$home" XDG_DATA_HOME="$work/xdg"
started_in "$work/xdg/mirako" || fail "absolute XDG_DATA_HOME not used: $(cat "$log" 2>/dev/null)"
fresh
launch HOME="$home" XDG_DATA_HOME=rel
started_in "$folder" || fail "relative XDG_DATA_HOME: the game did not run in $folder"
[ ! -e "$work/cwd/rel" ] || fail "relative XDG_DATA_HOME: a folder was made under the current one"

# No HOME and no XDG_DATA_HOME: a clear line, no game, nothing made (at / or here).
fresh
existed=$([ -e /.local ] && echo yes || echo no)
launch -u HOME -u XDG_DATA_HOME
[ $status -ne 0 ] || fail "no HOME: status 0"
grep -q 'neither HOME nor XDG_DATA_HOME' <<<"$out" || fail "no HOME: message was: $out"
[ ! -f "$log" ] || fail "no HOME: the game started"
[ $existed = yes ] || [ ! -e /.local ] || fail "no HOME: /.local was made"
[ -z "$(ls -A "$work/cwd")" ] || fail "no HOME: something was made in the current folder"

# A dangling link as the folder: the message names the folder.
fresh
mkdir -p "$home/.local/share"
ln -s "$work/gone" "$folder"
launch -u XDG_DATA_HOME HOME="$home"
[ $status -ne 0 ] || fail "dangling link: status 0"
grep -qF "$folder is a link to $work/gone, which does not exist" <<<"$out" || fail "dangling link: message was: $out"
[ ! -e "$work/gone" ] || fail "dangling link: its target was made"

# Files as arguments reach the game as absolute paths, whatever the current folder was.
fresh
args=(photo.jpg "sub dir/b.png" /abs/c.pcx)
launch -u XDG_DATA_HOME HOME="$home"
want=$(printf '%s\n' "$folder" "arg $work/cwd/photo.jpg" "arg $work/cwd/sub dir/b.png" "arg /abs/c.pcx")
[ "$(cat "$log" 2>/dev/null)" = "$want" ] || fail "arguments: $(cat "$log" 2>/dev/null)"

# --help and --version print and end; no folder is made.
fresh
args=(--help)
launch -u XDG_DATA_HOME HOME="$home"
[ $status -eq 0 ] && grep -q '^usage: mirako-launch' <<<"$out" || fail "--help: $status $out"
args=(--version)
launch -u XDG_DATA_HOME HOME="$home"
[ $status -eq 0 ] && [ "$out" = "mirako-launch 9.99" ] || fail "--version: $status $out"
[ ! -e "$folder" ] && [ ! -f "$log" ] || fail "--help or --version made the folder or started the game"

[ $failures -eq 0 ] || exit 1
echo "mirako-launch: every case passed"
