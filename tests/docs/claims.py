"""claims.py BUILD LOCALES: the pages' statements about what the window shows above the 2 GiB
cap, held against what the program's own probes (BUILD/tests/probes) answer. The README's
table of "Использовано" under each separator must be the refresh probe's, and its locales'
separators what separator_probe reads under those locales, built with localedef into LOCALES;
the cap's figures (the capped total, the slider's end, the largest amount that takes a block)
stand in the cap's sections as the probes give them; and no page says the used amount is left
out above the cap without saying that is so only under other separators. The version the
pages give is the build's, and the Requirements' symbol versions are the newest the two
binaries ask for; the toolchain CONTRIBUTING.md names for this Debian release is the one
installed. Prints each fault; exits 1 if there was one.
"""
import os
import re
import subprocess
import sys

top = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
build, locales = sys.argv[1], sys.argv[2]
probes = os.path.join(build, "tests", "probes")
CAP = 2147483647  # what the memory source reports at most, bytes
faults = 0


def fault(text):
    global faults
    print(f"claims: {text}")
    faults += 1


def probe(name, lines, env=None):
    out = subprocess.run([os.path.join(probes, name)], input="".join(l + "\n" for l in lines),
                         capture_output=True, text=True, timeout=60, env=env, check=True).stdout
    return [line.split("\t") for line in out.splitlines()]


def grouped(n, sep=" "):
    return f"{n:,}".replace(",", sep)


# What the program shows with all memory free above the cap, under each separator.
seps = ["20", "A0", "202F", "2C", "2E", "27", "-"]
shown = {s: r[0] for s, r in zip(seps, probe("refresh_probe", [f"0 {CAP} {CAP} {s} 100 64000 0 0" for s in seps]))}
slider_end = int(probe("refresh_probe", [f"0 {CAP} {CAP} 20 100 64000 0 0"])[0][3])
total_kb = int(re.sub(r"\D", "", probe("refresh_probe", [f"0 {CAP} {CAP} - 100 64000 0 0"])[0][1]))
# The largest amount that still takes its block, found by halving between granted and refused.
low, high = 1, slider_end
while high - low > 1:
    mid = (low + high) // 2
    took = probe("clean_probe", [f"clean {mid} {slider_end} -1"])[0][5] == "plain"
    low, high = (mid, high) if took else (low, mid)
largest = low
users = [s for s in seps if shown[s].startswith("Использовано: 0 Кб.")]
if users != ["20", "A0", "202F"]:
    fault(f"the probe shows \"Использовано: 0 Кб.\" above the cap under {users}, not under the three spaces "
          "the pages name: the pages are to be written again from it")


def locale_separator(name):
    os.makedirs(locales, exist_ok=True)
    language, _, charset = name.partition(".")
    if not os.path.isdir(os.path.join(locales, name)):
        subprocess.run(["localedef", "-f", charset, "-i", language, os.path.join(locales, name)],
                       capture_output=True, timeout=120)
    env = dict(os.environ, LOCPATH=locales, LC_ALL=name)
    return subprocess.run([os.path.join(probes, "separator_probe")], capture_output=True, text=True,
                          env=env, timeout=60).stdout.strip()


def section(path, start, end):
    """The lines of a page from the line matching start to the next matching end."""
    lines = open(os.path.join(top, path), encoding="utf-8").read().split("\n")
    for i, line in enumerate(lines):
        if re.match(start, line):
            for j in range(i + 1, len(lines)):
                if re.match(end, lines[j]):
                    return "\n".join(lines[i:j])
            return "\n".join(lines[i:])
    fault(f"{path} has no section matching {start!r}")
    return ""


# The README's table: "| name (U+XXXX[; locale...]) | "caption" |".
readme = section("README.md", r"^### The 2 GiB cap", r"^#")
rows = re.findall(r"^\|[^|]*\(U\+([0-9A-F]{4})([^)]*)\)[^|]*\|\s*\"([^\"]*)\"\s*\|", readme, re.M)
codes = {r[0].lstrip("0") for r in rows}
if not codes >= {"20", "A0", "202F"} or not codes - {"20", "A0", "202F"}:
    fault("README.md's cap section has no table of \"Использовано\" under the three spaces and another separator")
for code, names, caption in rows:
    code = code.lstrip("0")
    if code not in shown:
        fault(f"README.md: the probe is not asked about U+{code}; add it to tests/docs/claims.py")
    elif not shown[code].startswith(caption) or not caption.endswith("Кб."):
        fault(f"README.md says the window shows \"{caption}\" above the cap under U+{code}; "
              f"the refresh probe shows \"{shown[code]}\"")
    for name in re.findall(r"`([a-z]{2}_[A-Z]{2}\.UTF-8)`", names):
        got = locale_separator(name)
        if got != code:
            fault(f"README.md says {name} separates digit groups with U+{code}; separator_probe reads {got or 'nothing'}")

# The figures in each cap section, in each page's own spelling.
man_number = lambda n: grouped(n, "\\|")
pages = [
    ("README.md", readme, grouped),
    ("packaging/linux/man/ozmirel.1", section("packaging/linux/man/ozmirel.1", r"^\.SS The 2 GiB cap", r"^\.S[HS]"), man_number),
    ("packaging/linux/man/ozmirel.ru.1", section("packaging/linux/man/ozmirel.ru.1", r"^\.SS Предел в 2 ГиБ", r"^\.S[HS]"), man_number),
]
for path, text, spell in pages:
    for what, n in [("the capped total in kilobytes", total_kb), ("the slider's end", slider_end),
                    ("the largest amount that takes a block", largest)]:
        if spell(n) not in text:
            fault(f"{path}'s cap section does not give {what}, {spell(n)}, as the probes do")

# No page says the used amount is left out above the cap unless it says: only under other
# separators. A sentence is taken from one full stop to the next, over line ends.
LEFT_OUT = re.compile(r"no figure|shows none|shown as none|is left out|stays empty|число не\s+показыва|без числа|"
                      r"поле остаётся пустым|не показывается|числа нет", re.I)
OTHERS = re.compile(r"other separators|any other|других разделител|любом другом", re.I)
cap_sections = {path: re.sub(r"\s+", " ", text) for path, text, _ in pages}
for path in ["README.md", "CHANGELOG.md", "packaging/linux/man/ozmirel.1", "packaging/linux/man/ozmirel.ru.1",
             "packaging/windows/README.txt", "packaging/linux/org.example.Ozmirel.metainfo.xml.in"] + \
            sorted("docs/" + p for p in os.listdir(os.path.join(top, "docs")) if p.endswith(".md")):
    text = open(os.path.join(top, path), encoding="utf-8").read()
    for sentence in re.split(r"(?<=[.;])\s", re.sub(r"\s+", " ", text)):
        about_use = re.search(r"Использовано|in use|used amount|занят", sentence, re.I) or \
            sentence.strip() in cap_sections.get(path, "")
        if LEFT_OUT.search(sentence) and about_use and not OTHERS.search(sentence):
            fault(f"{path}: \"{sentence.strip()[:160]}\": the window shows \"Использовано: 0 Кб.\" above the cap "
                  "under a space, a no-break space or a narrow no-break space, and leaves the figure out only "
                  "under other separators (refresh probe)")
# The version: the windows' (1.3beta) in the pages' prose and the Windows packages' names, the
# package managers' form (1.3~beta) in the Linux packages' names.
shown_version = re.search(r'OZM_VERSION_TEXT "([^"]+)"',
                          open(os.path.join(build, "generated", "ui", "version.h")).read()).group(1)
sorted_version = re.sub(r"^([0-9.]+)(?=[^0-9.])", r"\1~", shown_version)
for path in ["README.md", "CONTRIBUTING.md"] + sorted("docs/" + p for p in os.listdir(os.path.join(top, "docs"))
                                                     if p.endswith(".md")):
    text = open(os.path.join(top, path), encoding="utf-8").read()
    for said in re.findall(r'"Ozmirel ([0-9][^"\s]*)"', text):
        if said != shown_version:
            fault(f"{path} gives the title as \"Ozmirel {said}\"; the program shows \"Ozmirel {shown_version}\"")
    for said in re.findall(r"ozmirel-([0-9][^-\s`]*)-win32", text):
        if said != shown_version:
            fault(f"{path} names a Windows package of {said}; this build's are {shown_version}")
    for said in re.findall(r"ozmirel(?:-dbgsym|-debuginfo)?[-_]([0-9][^_\s`]*?)(?:_amd64|-1\.x86_64)", text):
        if said != sorted_version:
            fault(f"{path} names a Linux package of {said}; this build's are {sorted_version}")
# The Requirements' symbol versions: the newest each binary asks for (objdump -T).
def newest(binary):
    out = subprocess.run(["objdump", "-T", os.path.join(build, binary)], capture_output=True, text=True,
                         check=True, timeout=60).stdout
    found = {}
    for lib, version in re.findall(r"\b(GLIBC|GLIBCXX|Qt)_([0-9][0-9.]*[0-9])\b", out):
        if lib not in found or [int(x) for x in version.split(".")] > [int(x) for x in found[lib].split(".")]:
            found[lib] = version
    return found
program, worker = newest("ozmirel"), newest("ozmirel-worker")
requirements = section("README.md", r"^## Requirements", r"^## ")
for said, what in [(f"glibc {worker['GLIBC']}", "the worker's newest GLIBC"),
                   (f"needs {program['GLIBC']}", "the program's newest GLIBC"),
                   (f"`GLIBCXX_{program['GLIBCXX']}`", "the program's newest GLIBCXX"),
                   (f"`Qt_{program['Qt']}`", "the program's newest Qt symbol version")]:
    if said not in requirements:
        fault(f"README.md's Requirements do not say \"{said}\", {what} (objdump -T)")
# The toolchain CONTRIBUTING.md names for the Debian release this runs on, against the
# packages installed here; the other release's it cannot see, and says so.
release = open("/etc/debian_version").read().split(".")[0] if os.path.exists("/etc/debian_version") else ""
named = re.search(rf"Debian {release} \(GCC (\d+), Qt ([\d.]+), CMake ([\d.]+), mingw-w64 GCC (\d+), Wine ([\d.]+)\)",
                  re.sub(r"\s+", " ", open(os.path.join(top, "CONTRIBUTING.md"), encoding="utf-8").read()))
if not release.isdigit():
    print("claims: not a Debian release here: CONTRIBUTING.md's toolchain versions are not held")
elif not named:
    fault(f"CONTRIBUTING.md names no toolchain for Debian {release}, the release this runs on")
else:
    def installed(package):
        return subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True, text=True).stdout
    print(f"claims: CONTRIBUTING.md's toolchain held for Debian {release} only, the release here")
    for package, said in zip(["g++", "qt6-base-dev", "cmake", "g++-mingw-w64-i686", "wine"], named.groups()):
        version = re.sub(r"^\d+:", "", installed(package))
        if not re.match(rf"{re.escape(said)}(?![\d])", version):
            fault(f"CONTRIBUTING.md gives Debian {release}'s {package} as {said}; {version or 'none'} is installed")
sys.exit(1 if faults else 0)
