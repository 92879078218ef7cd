"""The windows' design as the build wrote it (generated/ui/places.txt, its path in OZM_PLACES):
NAME=VALUE lines, the value all that follows the first '=' as it stands; '#' begins a comment."""
import os


def read(path=None):
    values = {}
    with open(path or os.environ["OZM_PLACES"], encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, sep, value = line.partition("=")
            if not sep or not name.isidentifier():
                raise ValueError(f"{lines.name}:{number}: not NAME=VALUE: {line}")
            values[name] = value
    return values
