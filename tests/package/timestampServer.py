#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""An RFC 3161 time-stamp server for the signing test, on 127.0.0.1.

Makes a throw-away time-stamping certificate and key in DIR (DIR/tsa.crt,
the one to verify the time-stamps with), prints the port it listens on and
answers each request (POST, application/timestamp-query) with `openssl ts
-reply`, until it is ended.

usage: timestampServer.py DIR
"""
import http.server
import os
import subprocess
import sys

CONFIG = """[ tsa ]
default_tsa = test
[ test ]
serial = {dir}/serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha1
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    folder = os.path.abspath(sys.argv[1])
    key, certificate = os.path.join(folder, "tsa.key"), os.path.join(folder, "tsa.crt")
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-sha256", "-days",
                           "2", "-nodes", "-keyout", key, "-out", certificate, "-subj",
                           "/CN=ACME Instruments test time-stamps", "-addext",
                           "extendedKeyUsage=critical,timeStamping"],
                          capture_output=True, text=True)
    if made.returncode != 0:
        print(f"timestampServer.py: making the certificate: {made.stderr}", file=sys.stderr)
        return 1
    config = os.path.join(folder, "tsa.cnf")
    with open(config, "w", encoding="utf-8") as text:
        text.write(CONFIG.format(dir=folder))
    with open(os.path.join(folder, "serial"), "w", encoding="utf-8") as text:
        text.write("01\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            reply = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile",
                                    "/dev/stdin", "-signer", certificate, "-inkey", key, "-out",
                                    "/dev/stdout"], input=query, capture_output=True)
            self.send_response(200 if reply.returncode == 0 else 500)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply.stdout)))
            self.end_headers()
            self.wfile.write(reply.stdout)

        def log_message(self, *arguments):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_port, flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
