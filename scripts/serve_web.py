#!/usr/bin/env python3
"""Serves a built page folder as a static host should: the .br or .gz copy beside a file when
the browser takes that encoding (with Content-Encoding and Vary), application/wasm for the
code, and "no-cache" everywhere, so that a browser asks again (and gets a 304) instead of
using a copy of another build.

    serve_web.py [--bind ADDRESS] [--port PORT] [--port-file FILE] ROOT
    serve_web.py --test-control --deploy a=DIR --deploy b=DIR ... ROOT

With --test-control (the browser tests only) it also counts the bytes it sends, and serves
/live/ from one of the --deploy folders, switched and made to fail through /__control/:
  deploy?to=NAME     /live/ is folder NAME from now on
  fail?file=F&status=N&times=K   the next K requests of /live/F answer HTTP N (0: the
                     connection is dropped after half the body)
  stall?file=F       requests of /live/F send half their body and then hang until
  release            which ends every stall
  bytes, reset       bytes sent so far (JSON), and back to 0
"""
import argparse
import email.utils
import http.server
import json
import os
import posixpath
import socketserver
import sys
import threading
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
}
ENCODINGS = [('br', '.br'), ('gzip', '.gz')]  # preferred first


class State:
    def __init__(self, deploys):
        self.lock = threading.Lock()
        self.sent = 0
        self.deploys = deploys
        self.live = next(iter(deploys), None)
        self.failures = {}  # file -> [status, times left]
        self.stalls = set()
        self.released = threading.Event()

    def count(self, n):
        with self.lock:
            self.sent += n


def accepted(header):
    """The encodings the Accept-Encoding header allows (q=0 refuses)."""
    allowed = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        q = 1.0
        if params.strip().startswith('q='):
            try:
                q = float(params.strip()[2:])
            except ValueError:
                q = 0.0
        if name and q > 0:
            allowed.add(name.strip().lower())
    return allowed


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = 'swell-serve'
    protocol_version = 'HTTP/1.1'

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write('%s %s\n' % (self.address_string(), fmt % args))

    def write(self, data):
        self.wfile.write(data)
        if self.server.state:
            self.server.state.count(len(data))

    def plain(self, status, text):
        body = text.encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        if self.command != 'HEAD':
            self.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        state = self.server.state
        if state and path.startswith('/__control/'):
            return self.control(path[len('/__control/'):], urllib.parse.parse_qs(url.query))
        root = self.server.root
        live = bool(state) and (path == '/live' or path.startswith('/live/'))
        if live:
            if state.live is None:
                return self.plain(404, 'nothing deployed')
            root = state.deploys[state.live]
            path = path[len('/live'):] or '/'
        # Only names inside ROOT: no "..", no absolute parts, no hidden files.
        parts = [p for p in posixpath.normpath(path).split('/') if p not in ('', '.')]
        if any(p == '..' or p.startswith('.') for p in parts):
            return self.plain(404, 'not found')
        file = os.path.join(root, *parts)
        if os.path.isdir(file):
            if not path.endswith('/'):
                self.send_response(301)
                self.send_header('Location', url.path + '/' + ('?' + url.query if url.query else ''))
                self.send_header('Content-Length', '0')
                self.end_headers()
                return None
            file = os.path.join(file, 'index.html')
        if not os.path.isfile(file):
            return self.plain(404, 'not found')
        return self.send_file(file, '/'.join(parts[-1:]) or 'index.html', state if live else None)

    def send_file(self, file, name, state):
        """Sends FILE; STATE (requests of /live/ only) may fail or stall it."""
        encoding, chosen = None, file
        allowed = accepted(self.headers.get('Accept-Encoding'))
        for enc, suffix in ENCODINGS:
            if enc in allowed and os.path.isfile(file + suffix):
                encoding, chosen = enc, file + suffix
                break
        stat = os.stat(chosen)
        modified = email.utils.formatdate(os.stat(file).st_mtime, usegmt=True)
        etag = '"%x-%x-%s"' % (int(stat.st_mtime_ns), stat.st_size, encoding or 'identity')
        fail = stall = None
        if state:
            with state.lock:
                rule = state.failures.get(name)
                if rule and rule[1] > 0:
                    rule[1] -= 1
                    fail = rule[0]
                stall = name in state.stalls
        if fail and fail >= 100:
            return self.plain(fail, 'failed on purpose by the test')
        if fail is None and not stall and self.headers.get('If-None-Match') == etag:
            self.send_response(304)
            self.send_header('ETag', etag)
            self.send_header('Cache-Control', 'no-cache')
            self.send_header('Vary', 'Accept-Encoding')
            self.end_headers()
            return None
        with open(chosen, 'rb') as f:
            body = f.read()
        ext = os.path.splitext(file)[1]
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        self.send_header('Content-Length', str(len(body)))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('ETag', etag)
        self.send_header('Last-Modified', modified)
        if name == 'sw.js':
            self.send_header('Service-Worker-Allowed', './')
        self.end_headers()
        if self.command == 'HEAD':
            return None
        if fail == 0 or stall:
            self.write(body[:len(body) // 2])
            self.wfile.flush()
            if stall:
                state.released.wait()
            self.close_connection = True
            self.connection.shutdown(2)
            return None
        self.write(body)
        return None

    def control(self, what, query):
        state = self.server.state
        one = lambda key, default=None: query.get(key, [default])[0]
        with state.lock:
            if what == 'deploy' and one('to') in state.deploys:
                state.live = one('to')
            elif what == 'fail' and one('file'):
                state.failures[one('file')] = [int(one('status', '500')), int(one('times', '1'))]
            elif what == 'stall' and one('file'):
                state.released.clear()
                state.stalls.add(one('file'))
            elif what == 'release':
                state.stalls.clear()
                state.failures.clear()
                state.released.set()
            elif what == 'reset':
                state.sent = 0
            elif what != 'bytes':
                return self.plain(400, 'unknown control ' + what)
            answer = json.dumps({'bytes': state.sent, 'live': state.live})
        return self.plain(200, answer)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('root')
    ap.add_argument('--bind', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=8080)
    ap.add_argument('--port-file', help='write the port (0 picks a free one) to this file')
    ap.add_argument('--test-control', action='store_true')
    ap.add_argument('--deploy', action='append', default=[], metavar='NAME=DIR')
    ap.add_argument('--verbose', action='store_true')
    args = ap.parse_args()
    server = Server((args.bind, args.port), Handler)
    server.root = os.path.abspath(args.root)
    server.verbose = args.verbose
    server.state = None
    if args.test_control:
        deploys = {}
        for d in args.deploy:
            name, _, folder = d.partition('=')
            deploys[name] = os.path.abspath(folder)
        server.state = State(deploys)
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file, 'w') as f:
            f.write(str(port))
    print('Serving %s on http://%s:%d/ (Ctrl-C ends)' % (server.root, args.bind, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
