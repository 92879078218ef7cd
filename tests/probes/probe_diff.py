#!/usr/bin/env python3
"""Names each case a probe answered wrongly, and the field: probe_diff.py CASES ACTUAL.

CASES is the table check_probe.sh ran ("< input", "> expected"; "# fields: A B ..." names the
output's TAB-separated fields, any other "#" line names the cases below it); ACTUAL holds the
probe's output lines, one per input. Texts are shown in UTF-8 as they read, but for what would
not show: control characters, bytes that are not UTF-8, and spaces other than the plain one
(a no-break space looks like a space), which are written as escapes: \\t, \\x00, \\u00a0.
"""
import sys
import unicodedata

MOST = 10  # cases shown; the rest only counted


def shown(text: bytes) -> str:
    out = []
    for ch in text.decode("utf-8", errors="backslashreplace"):
        kind = unicodedata.category(ch)
        if ch == "\t":
            out.append("\\t")
        elif kind == "Cc":
            out.append("\\x%02x" % ord(ch))
        elif (kind.startswith("Z") and ch != " ") or kind == "Cf":
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def unescaped(text: str) -> bytes:
    # The table's own escapes, as check_probe.sh gives them to printf %b.
    return text.encode("utf-8").decode("unicode_escape").encode("latin-1")


def main(cases_path: str, actual_path: str) -> int:
    fields, name, cases = [], "", []
    last_was_comment = False
    with open(cases_path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            comment = line.startswith("#") and not line.startswith("# fields:")
            if line.startswith("# fields:"):
                fields = line[len("# fields:"):].split()
            elif comment:
                text = line.lstrip("#").strip()
                name = name + " " + text if last_was_comment else text
            elif line.startswith("< "):
                cases.append({"line": number, "name": name, "input": unescaped(line[2:]), "expected": None})
            elif line.startswith("> "):
                cases[-1]["expected"] = unescaped(line[2:])
            last_was_comment = comment
    with open(actual_path, "rb") as f:
        actual = f.read().split(b"\n")
    if actual and actual[-1] == b"":
        actual.pop()

    wrong = 0
    table = cases_path.rsplit("/", 1)[-1]
    for i, case in enumerate(cases):
        got = actual[i] if i < len(actual) else None
        if got == case["expected"]:
            continue
        wrong += 1
        if wrong > MOST:
            continue
        print("%s:%d (%s)" % (table, case["line"], case["name"] or "no name"))
        print("  input     %s" % shown(case["input"]))
        if got is None:
            print("  no answer: the probe wrote %d lines for %d inputs" % (len(actual), len(cases)))
            continue
        want_fields, got_fields = case["expected"].split(b"\t"), got.split(b"\t")
        if len(want_fields) != len(got_fields):
            print("  expected  %s" % shown(case["expected"]))
            print("  got       %s (%d fields for %d)" % (shown(got), len(got_fields), len(want_fields)))
            continue
        for k, (want, have) in enumerate(zip(want_fields, got_fields)):
            if want != have:
                label = fields[k] if k < len(fields) else "field %d" % (k + 1)
                print("  %-9s expected %s" % (label, shown(want)))
                print("  %-9s got      %s" % ("", shown(have)))
    if len(actual) > len(cases):
        wrong += 1
        print("%s: %d lines more than inputs, the first %s" % (table, len(actual) - len(cases), shown(actual[len(cases)])))
    if wrong > MOST:
        print("... and %d cases more" % (wrong - MOST))
    print("%d of %d cases wrong" % (wrong, len(cases)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
