#!/usr/bin/env python3
"""Makes a built page folder one build: names it by a digest of its files, writes build.json
(each file's size and SHA-256), puts the build's id on swell.js's first line, writes the
service worker with the id and the file list, and writes a .br and a .gz beside each file
that compresses.

    stamp_build.py PAGE_DIR SW_TEMPLATE
"""
import gzip
import hashlib
import json
import pathlib
import subprocess
import sys

# The files of one build, in the order the worker lists them. './' is the page's address
# without a file name, answered with index.html.
FILES = ['index.html', 'boot.js', 'updates.js', 'page.js', 'turn.js', 'swell.js', 'swell.wasm',
         'swell.data', 'build.json', 'manifest.webmanifest', 'icons/icon-192.png',
         'icons/icon-512.png']
STAMP = '/* swell build */'
COMPRESSED = ('.png',)  # already compressed: sent as they are


def digest(data):
    return hashlib.sha256(data).hexdigest()


def unstamped(js):
    first, _, rest = js.partition(b'\n')
    return rest if first.startswith(STAMP.encode()) else js


def compress(path):
    data = path.read_bytes()
    # mtime 0: the same input gives the same bytes, build after build.
    pathlib.Path(str(path) + '.gz').write_bytes(gzip.compress(data, compresslevel=9, mtime=0))
    subprocess.run(['brotli', '-f', '-q', '11', '-o', str(path) + '.br', str(path)], check=True)


def main():
    page = pathlib.Path(sys.argv[1])
    template = pathlib.Path(sys.argv[2]).read_text()
    js_path = page / 'swell.js'
    js = unstamped(js_path.read_bytes())
    content = [f for f in FILES if f != 'build.json']
    parts = {f: (js if f == 'swell.js' else (page / f).read_bytes()) for f in content}
    build = hashlib.sha256(''.join(f + digest(parts[f]) for f in content).encode()).hexdigest()[:16]

    js_path.write_bytes(
        f'{STAMP} var Module = typeof Module != "undefined" ? Module : {{}}; '
        f'Module.swellBuildId = "{build}";\n'.encode() + js)
    listed = {}
    for f in content:
        data = (page / f).read_bytes()
        listed[f] = {'size': len(data), 'sha256': digest(data)}
    (page / 'build.json').write_text(json.dumps({'id': build, 'files': listed}, indent=1) + '\n')
    worker = [{'name': './'}] + [dict(name=f, **listed[f]) if f in listed else {'name': f}
                                 for f in FILES]
    (page / 'sw.js').write_text(template.replace('@BUILD@', build)
                                .replace('@FILES@', json.dumps(worker, indent=1)))
    for f in FILES + ['sw.js']:
        if not f.endswith(COMPRESSED):
            compress(page / f)
    print(f'build {build} in {page}')


if __name__ == '__main__':
    main()
