#!/usr/bin/env python3
"""Writes the test-and-bench page from the shipped index.html: the shipped page's scripts,
fetched from the shipped folder beside it, with the test page's own scripts added.

    make_test_page.py INDEX_HTML OUT_HTML
"""
import sys

html = open(sys.argv[1], encoding='utf-8').read()
html = html.replace('<script src="', '<script src="../page/')
html = html.replace('<link rel="manifest" href="manifest.webmanifest">\n', '')
html = html.replace('href="icons/', 'href="../page/icons/')
html = html.replace('<!-- the test page\'s own scripts -->',
                    '<script src="test.js"></script>\n<script src="bench.js"></script>')
open(sys.argv[2], 'w', encoding='utf-8').write(html)
