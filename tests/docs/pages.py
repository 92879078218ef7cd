"""pages.py PAGE...: every link of the pages that stays inside the repository leads to a file or
folder that is there and, where it names an anchor (#...), to a heading of that page with that
anchor, as the repository's web view makes them (GitHub's rule: lower case, punctuation but
hyphens and underscores dropped, spaces to hyphens, repeats numbered -1, -2...); and no page's
prose states a count that the tree gives (of tests, stages, suites, targets...), which goes
stale with the next one. Links and counts inside code are neither. Prints each fault; exits 1
if there was one.
"""
import os
import re
import sys

top = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
COUNT = re.compile(r"\b(\d+|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|a dozen)\s+"
                   r"(tests?|test programs?|stages?|suites?|fuzz targets?|targets|checks|cases|pasted blocks)\b",
                   re.I)
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")


def prose(text):
    """The page without its fenced blocks and code spans, each line kept in its place."""
    lines, fence = [], None
    for line in text.split("\n"):
        mark = re.match(r"^\s*(`{3,}|~{3,})", line)
        if fence:
            if mark and mark.group(1)[0] == fence[0] and len(mark.group(1)) >= len(fence):
                fence = None
            lines.append("")
            continue
        if mark:
            fence = mark.group(1)
            lines.append("")
            continue
        lines.append(re.sub(r"(`+).*?\1", "", line))
    return lines


def anchors(path):
    found, seen = set(), {}
    for line in prose(open(path, encoding="utf-8").read()):
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not heading:
            continue
        text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading.group(1))
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        found.add(slug if n == 0 else f"{slug}-{n}")
    return found


faults = 0
for page in sys.argv[1:]:
    here = os.path.dirname(os.path.abspath(page))
    for number, line in enumerate(prose(open(page, encoding="utf-8").read()), 1):
        for count in COUNT.finditer(line):
            print(f"pages: {os.path.relpath(page, top)}:{number}: \"{count.group(0)}\": a count the tree "
                  "gives, written by hand; leave it out, or let the tree print it")
            faults += 1
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # a web address or mail: outside the repository
            path, _, anchor = target.partition("#")
            file = os.path.normpath(os.path.join(here, path)) if path else os.path.abspath(page)
            where = f"{os.path.relpath(page, top)}:{number}: {target}"
            if os.path.commonpath([file, top]) != top:
                print(f"pages: {where} leads out of the repository")
                faults += 1
            elif not os.path.exists(file):
                print(f"pages: {where} leads to nothing")
                faults += 1
            elif anchor and (not file.endswith(".md") or anchor not in anchors(file)):
                print(f"pages: {where}: no heading with the anchor #{anchor} there")
                faults += 1
sys.exit(1 if faults else 0)
