#!/usr/bin/env python3
"""Sorts translation units into variant-independent and per-variant ones.

    variant-scan.py LISTFILE MACRO[,MACRO...] INCLUDEDIR[,INCLUDEDIR...]

LISTFILE holds one source file a line. A source is variant-independent when
no file it includes, directly or through other project headers, names one of
the MACROs (the macros whose value differs between the sample variants):
its preprocessed text is then the same in both variants, so one object
serves both. Anything in doubt is per-variant: a quoted include that cannot
be found, an include through a macro, a file that cannot be read.

Prints two lines: "independent;<file>;<file>..." and
"read;<file>;<file>..." (every project file read, which the configure step
depends on so an edited include list sorts the sources again).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"]+)"|<([^>]+)>|(\S+))', re.M)
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def main():
    list_file, macros, dirs = sys.argv[1], sys.argv[2].split(','), sys.argv[3].split(',')
    with open(list_file, encoding='utf-8') as f:
        sources = [line.strip() for line in f if line.strip()]
    names = re.compile(r'\b(?:' + '|'.join(re.escape(m) for m in macros) + r')\b')
    cache = {}
    roots = tuple(os.path.normpath(d) + os.sep for d in dirs)
    folders = {e for d in dirs if os.path.isdir(d) for e in os.listdir(d)
               if os.path.isdir(os.path.join(d, e))}

    def read(path):
        """(names a macro or cannot be followed, [included project files])."""
        if path in cache:
            return cache[path]
        try:
            with open(path, encoding='utf-8', errors='replace') as f:
                text = COMMENT.sub(' ', f.read())
        except OSError:
            cache[path] = (True, [])
            return cache[path]
        doubtful = bool(names.search(text))
        included = []
        for quoted, angled, other in INCLUDE.findall(text):
            if other:  # #include MACRO: cannot be followed
                doubtful = True
                continue
            name = quoted or angled
            where = ([os.path.dirname(path)] if quoted else []) + dirs
            found = next((os.path.normpath(os.path.join(d, name)) for d in where
                          if os.path.isfile(os.path.join(d, name))), None)
            if found:
                included.append(found)
            elif quoted and ('/' not in name and os.path.dirname(path).startswith(roots)
                             or name.split('/')[0] in folders):
                # A project header that is not there (made by the build?): in doubt.
                doubtful = True
        cache[path] = (doubtful, included)
        return cache[path]

    independent = []
    for source in sources:
        seen, stack, dependent = set(), [os.path.normpath(source)], False
        while stack and not dependent:
            path = stack.pop()
            if path in seen:
                continue
            seen.add(path)
            doubtful, included = read(path)
            dependent = doubtful
            stack.extend(included)
        if not dependent:
            independent.append(source)
    print('independent;' + ';'.join(independent))
    print('read;' + ';'.join(sorted(cache)))


if __name__ == '__main__':
    main()
