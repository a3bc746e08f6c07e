#!/usr/bin/env python3
"""Writes every file and folder below a source folder into a zip archive with Python's
zipfile, folders as their own entries, with the given compression (stored or deflated)."""
import os
import sys
import zipfile

archive, source, method = sys.argv[1], sys.argv[2], sys.argv[3]
compression = zipfile.ZIP_STORED if method == "stored" else zipfile.ZIP_DEFLATED
with zipfile.ZipFile(archive, "w", compression=compression) as out:
    for folder, folders, files in sorted(os.walk(source)):
        for name in sorted(folders):
            path = os.path.join(folder, name)
            out.write(path, os.path.relpath(path, source) + "/")
        for name in sorted(files):
            path = os.path.join(folder, name)
            out.write(path, os.path.relpath(path, source))
