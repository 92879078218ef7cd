"""zip_plain.py ZIP FOLDER: writes FOLDER's files into ZIP in name order, each with the time
SOURCE_DATE_EPOCH gives (as UTC), mode 0644 and no extra fields (no owner ids, no Unix times).
SPDX-License-Identifier: MIT
"""
import os
import sys
import time
import zipfile

out, top = sys.argv[1], sys.argv[2]
stamp = time.gmtime(int(os.environ.get("SOURCE_DATE_EPOCH", time.time())))[:6]
names = sorted(os.path.relpath(os.path.join(d, f), top).replace(os.sep, "/")
               for d, _, files in os.walk(top) for f in files)
with zipfile.ZipFile(out, "w") as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, date_time=stamp)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3
        entry.external_attr = 0o100644 << 16
        with open(os.path.join(top, name), "rb") as f:
            archive.writestr(entry, f.read(), compresslevel=9)
