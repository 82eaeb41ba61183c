#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
"""The package's copyright file parses as DEP-5, and every bundled picture has a paragraph of its
own whose licence is the one pictures/SOURCES.md gives it (drawn pictures: the project's)."""
import pathlib
import re
import sys

try:
    from debian import copyright
except ImportError:
    print("skipped: python3-debian is not installed")
    sys.exit(77)

src = pathlib.Path(sys.argv[1])
with open(src / "packaging/debian/copyright", encoding="utf-8") as f:
    dep5 = copyright.Copyright(f, strict=True)

# SOURCES.md's photo table: | `NAME` | photo | author | licence |
listed = {}
for line in (src / "pictures/SOURCES.md").read_text(encoding="utf-8").splitlines():
    m = re.match(r"\|\s*`([A-Z0-9]+\.(?:PCX|SCR))`\s*\|[^|]*\|[^|]*\|\s*([^|]+?)\s*\|$", line)
    if m:
        listed[m.group(1)] = m.group(2)
as_dep5 = {"CC0": "CC0-1.0", "public domain": "public-domain"}

problems = []
for picture in sorted(p.name for p in (src / "pictures").iterdir() if p.suffix in (".PCX", ".SCR")):
    para = dep5.find_files_paragraph("pictures/" + picture)
    if para is None or para.files == ("*",):
        problems.append(f"{picture}: no paragraph of its own")
        continue
    licence = para.license.synopsis
    source = listed.get(picture)
    want = "GPL-3+" if source is None else next(
        (v for k, v in as_dep5.items() if source.startswith(k)), f"unknown ({source})")
    if licence != want:
        problems.append(f"{picture}: {licence} in the copyright file, {want} by SOURCES.md")
# Each licence named has its text, in the paragraph or in a licence paragraph of its own.
texts = {p.license.synopsis for p in dep5.all_license_paragraphs()}
for para in dep5.all_files_paragraphs():
    for name in re.split(r"\s+(?:and|or)\s+", para.license.synopsis):
        if name not in texts and not para.license.text:
            problems.append(f"{' '.join(para.files)}: licence {name} has no text")
print("\n".join(problems) if problems else f"copyright: DEP-5, {len(listed)} photos as SOURCES.md lists them")
sys.exit(1 if problems else 0)
