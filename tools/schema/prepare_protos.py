#!/usr/bin/env python3
"""Copies the schema files into the build tree for protoc's C++ output.

Every copy gets `option optimize_for = LITE_RUNTIME;` except the files that
declare extensions of the descriptor options (and everything they import):
protoc requires those to stay full runtime. A copy is rewritten only when its
content changes, so unchanged files are not recompiled.

Usage: prepare_protos.py SRC_ROOT DST_ROOT FILE_LIST
       prepare_protos.py --list-full SRC_ROOT FILE_LIST   (prints the full-runtime files)
"""
import os
import re
import sys

IMPORT_RE = re.compile(r'^\s*import\s+(?:public\s+|weak\s+)?"([^"]+)"\s*;', re.M)
EXTEND_RE = re.compile(r'^\s*extend\s+\.?google\.protobuf\.\w+Options\b', re.M)
SYNTAX_RE = re.compile(r'^\s*syntax\s*=\s*"proto[23]"\s*;[^\n]*\n', re.M)


def full_runtime_files(texts):
    """Files that declare option extensions, closed over their imports."""
    todo = [f for f, t in texts.items() if EXTEND_RE.search(t)]
    full = set()
    while todo:
        f = todo.pop()
        if f in full or f not in texts:
            continue
        full.add(f)
        todo.extend(IMPORT_RE.findall(texts[f]))
    return full


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as fh:
            if fh.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as fh:
        fh.write(text)
    os.replace(tmp, path)


def read_all(src, listing):
    with open(listing, encoding='utf-8') as fh:
        files = [l.strip() for l in fh if l.strip()]
    texts = {}
    for f in files:
        with open(os.path.join(src, f), encoding='utf-8') as fh:
            texts[f] = fh.read()
    return files, texts


def main(argv):
    if argv[1] == '--list-full':
        files, texts = read_all(argv[2], argv[3])
        sys.stdout.write(';'.join(sorted(full_runtime_files(texts))))
        return 0
    src, dst, listing = argv[1], argv[2], argv[3]
    files, texts = read_all(src, listing)
    full = full_runtime_files(texts)
    for f in files:
        text = texts[f]
        if f not in full:
            m = SYNTAX_RE.search(text)
            if not m:
                sys.exit('%s: no syntax statement' % f)
            text = text[:m.end()] + 'option optimize_for = LITE_RUNTIME;\n' + text[m.end():]
        write_if_changed(os.path.join(dst, f), text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
