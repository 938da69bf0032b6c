#!/usr/bin/env python3
"""Loopback HTTPS stand-ins for Dropbox's three hosts, for a run of the real
program: the sign-in pages ("web"), the API ("api") and the file-content host
("content"), each on its own port with the given certificate.

    dropbox_standin.py FOLDER CERT KEY APP_KEY

Writes FOLDER/ports ("web=N", "api=N", "content=N") once all three listen,
and the access token it hands out to FOLDER/access.token.
Every request goes to FOLDER/requests.log as "<host> <method> <path> <status>".
Each host answers only its own paths, and only requests made as the service
asks for them:
  web      GET  /oauth2/authorize         sends the browser on to redirect_uri
                                          with a long code and the state
  api      POST /oauth2/token             the code for a long access token,
                                          when the code, the app key, the PKCE
                                          verifier and redirect_uri all match
  api      POST /2/users/get_current_account
  content  POST /2/files/upload           keeps the body under FOLDER/store at
                                          the path of its Dropbox-API-Arg and
                                          writes the Authorization value it
                                          came with to FOLDER/upload.authorization
Anything else gets 404 (or 400/401 when a check fails).
"""

import base64
import hashlib
import json
import os
import secrets
import ssl
import string
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlencode, urlsplit

folder, cert, key, app_key = sys.argv[1:5]
alphabet = string.ascii_letters + string.digits + "-_"
# Longer than any fixed 260-byte field could hold.
access_token = "sl." + "".join(secrets.choice(alphabet) for _ in range(1200))
refresh_token = "".join(secrets.choice(alphabet) for _ in range(400))
code = "".join(secrets.choice(alphabet) for _ in range(600))
lock = threading.Lock()
# What the sign-in page was asked with: the PKCE challenge and redirect_uri.
issued = {}


def log(host, method, path, status):
    with lock, open(os.path.join(folder, "requests.log"), "a") as out:
        out.write(f"{host} {method} {path} {status}\n")


def single(query, name):
    values = query.get(name, [])
    return values[0] if len(values) == 1 else None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    host = ""

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", content_type="application/json", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        log(self.host, self.command, urlsplit(self.path).path, status)

    def json(self, status, value):
        self.reply(status, json.dumps(value).encode())

    def body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        url = urlsplit(self.path)
        if self.host != "web" or url.path != "/oauth2/authorize":
            return self.json(404, {"error_summary": "not_found/"})
        query = parse_qs(url.query)
        wanted = {"response_type": "code", "client_id": app_key, "code_challenge_method": "S256",
                  "token_access_type": "offline"}
        redirect, state, challenge = (single(query, n) for n in ("redirect_uri", "state", "code_challenge"))
        if any(single(query, n) != v for n, v in wanted.items()) or not redirect or not state or not challenge:
            return self.json(400, {"error": "invalid_request"})
        with lock:
            issued.update(challenge=challenge, redirect=redirect)
        self.reply(302, b"", "text/html", [("Location", redirect + "?" + urlencode({"code": code, "state": state}))])

    def do_POST(self):
        url = urlsplit(self.path)
        body = self.body()
        route = (self.host, url.path)
        if route == ("api", "/oauth2/token"):
            form = parse_qs(body.decode())
            verifier = single(form, "code_verifier") or ""
            challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
            with lock:
                expected = dict(issued)
            if (single(form, "grant_type") != "authorization_code" or single(form, "code") != code or
                    single(form, "client_id") != app_key or challenge != expected.get("challenge") or
                    single(form, "redirect_uri") != expected.get("redirect")):
                return self.json(400, {"error": "invalid_grant"})
            return self.json(200, {"access_token": access_token, "token_type": "bearer", "expires_in": 14400,
                                   "refresh_token": refresh_token, "account_id": "dbid:standin"})
        authorized = self.headers.get("Authorization") == "Bearer " + access_token
        if route == ("api", "/2/users/get_current_account"):
            if not authorized:
                return self.json(401, {"error_summary": "invalid_access_token/"})
            return self.json(200, {"account_id": "dbid:standin", "email": "user@example.org"})
        if route == ("content", "/2/files/upload"):
            with open(os.path.join(folder, "upload.authorization"), "w") as out:
                out.write(self.headers.get("Authorization", ""))
            if not authorized:
                return self.json(401, {"error_summary": "invalid_access_token/"})
            try:
                path = json.loads(self.headers.get("Dropbox-API-Arg", ""))["path"]
            except (ValueError, KeyError, TypeError):
                return self.json(400, {"error_summary": "bad_argument/"})
            if not path.startswith("/") or "/../" in path + "/":
                return self.json(409, {"error_summary": "path/malformed_path/"})
            target = os.path.join(folder, "store", path.lstrip("/"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target + ".part", "wb") as out:
                out.write(body)
            os.replace(target + ".part", target)
            return self.json(200, {"name": os.path.basename(path), "path_display": path, "id": "id:standin",
                                   "size": len(body)})
        self.json(404, {"error_summary": "not_found/"})


with open(os.path.join(folder, "access.token"), "w") as out:
    out.write(access_token)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
ports = []
for name in ("web", "api", "content"):
    handler = type(name.capitalize() + "Handler", (Handler,), {"host": name})
    server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    ports.append(f"{name}={server.server_address[1]}")
with open(os.path.join(folder, "ports.new"), "w") as out:
    out.write("\n".join(ports) + "\n")
os.replace(os.path.join(folder, "ports.new"), os.path.join(folder, "ports"))
threading.Event().wait()
