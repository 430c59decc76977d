#!/usr/bin/env python3
"""Serves the built site (make web) on localhost, sending a file's .br or .gz copy to a
browser that takes it, with the plain file's Content-Type and a Content-Encoding, as a
compressing web server would.

    scripts/serve-web.py [SITE_FOLDER] [--port N]      (default build/web/site, port 8000)
"""
import argparse
import email.utils
import functools
import http.server
import os
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.svg': 'image/svg+xml',
    '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
}
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            return super().send_head()
        accepted = [e.split(';')[0].strip() for e in self.headers.get('Accept-Encoding', '').split(',')]
        for encoding, suffix in ENCODINGS:
            copy = path + suffix
            # A copy older than its file is stale (whole seconds: compressors keep no fraction).
            if encoding in accepted and os.path.isfile(copy) and \
                    int(os.path.getmtime(copy)) >= int(os.path.getmtime(path)):
                f = open(copy, 'rb')
                stat = os.fstat(f.fileno())
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(stat.st_size))
                self.send_header('Vary', 'Accept-Encoding')
                self.send_header('Last-Modified', email.utils.formatdate(stat.st_mtime, usegmt=True))
                self.end_headers()
                return f
        return super().send_head()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')  # always asks, so a rebuild is seen
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description='Serve the built web pages.')
    parser.add_argument('site', nargs='?', default=os.path.join('build', 'web', 'site'))
    parser.add_argument('--port', type=int, default=8000)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, 'index.html')):
        sys.exit(f'serve-web: {args.site} holds no built site (make web)')
    handler = functools.partial(SiteHandler, directory=args.site)
    with http.server.ThreadingHTTPServer(('127.0.0.1', args.port), handler) as server:
        print(f'Serving {args.site} at http://localhost:{args.port}/ (Ctrl+C stops)')
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
