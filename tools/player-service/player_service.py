#!/usr/bin/env python3
"""A stand-in for the player service "Vesk Friends" on this computer only.

  player_service.py [--port N] [--state FILE] [--key-file SEEDFILE] [--ready FILE]
                    [--pictures N] [--unsafe-entry]

It speaks the service's endpoints under /v1/ over plain http on 127.0.0.1 and keeps the
players, their friends, requests and boards in memory (and in FILE when --state names one,
read at start and written after every change). Every reply carries X-Vesk-Time.

The report of a played level (POST /v1/me/played) must be signed when --key-file names the
seed file the game was built with (QZ_FRIENDS_KEY_FILE): the signature is checked, a time
more than five minutes off is refused with {"error": "time"}, and a nonce is taken once.
Without a key the reports are taken unsigned (a build without a seed sends them so).

The picture pack (GET /v1/pack) is made at start: N pictures (default 12) as PNG files with
a manifest; --unsafe-entry adds entries whose names lead out of the pack, which the game
must leave out when it unpacks.

The game reaches it when started with VESK_FRIENDS_URL set to the printed address.
"""
import argparse
import hashlib
import hmac
import io
import json
import pathlib
import sys
import secrets
import struct
import threading
import time
import urllib.parse
import zipfile
import zlib
import http.server

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "common"))
import loopback  # noqa: E402

SIGNING_TAG = "VF1"
KEY_PREFIX = b"Orbalune friends signing key\n"
GAMES = [{"id": "rudarera", "name": "Orbalune"}]


def now():
    return int(time.time())


def iso(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))


def png(size, rgb):
    """A plain square PNG of one colour with a lighter disc, made with zlib alone."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            inside = (x - size / 2) ** 2 + (y - size / 2) ** 2 < (size / 3) ** 2
            rows += bytes(min(255, c + 90) if inside else c for c in rgb)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def make_pack(count, pack_id, unsafe):
    names = ["Fox", "Owl", "Bear", "Hare", "Wren", "Seal", "Lynx", "Moth", "Crab", "Newt", "Yak", "Ibis"]
    colours = [(140, 74, 60), (76, 110, 62), (62, 88, 122), (118, 82, 128), (138, 106, 48), (58, 114, 112)]
    manifest = {"id": pack_id, "avatars": []}
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for n in range(1, count + 1):
            z.writestr(f"avatars/{n}.png", png(64, colours[n % len(colours)]))
            manifest["avatars"].append({"id": n, "name": names[(n - 1) % len(names)], "file": f"avatars/{n}.png"})
        if unsafe:
            z.writestr("../outside.txt", "this must never be written")
            z.writestr("avatars/../../also-outside.txt", "nor this")
            z.writestr("with space.txt", "nor this")
        z.writestr("manifest.json", json.dumps(manifest, indent=1))
    return data.getvalue()


class State:
    def __init__(self, path):
        self.path = pathlib.Path(path) if path else None
        self.lock = threading.Lock()
        self.players = {}      # pid -> player
        self.tokens = {}       # token -> pid
        self.requests = set()  # (from pid, to pid)
        self.friends = set()   # frozenset of two pids
        self.links = {}        # link code -> (pid, expires)
        self.nonces = set()
        self.reset_at = iso(now() - 86400)
        if self.path and self.path.exists():
            saved = json.loads(self.path.read_text())
            self.players = saved["players"]
            self.tokens = {p["token"]: pid for pid, p in self.players.items()}
            self.requests = {tuple(r) for r in saved["requests"]}
            self.friends = {frozenset(f) for f in saved["friends"]}
            self.reset_at = saved.get("resetAt", self.reset_at)

    def save(self):
        if not self.path:
            return
        saved = {"players": self.players, "requests": [list(r) for r in self.requests],
                 "friends": [sorted(f) for f in self.friends], "resetAt": self.reset_at}
        temporary = self.path.with_suffix(".tmp")
        temporary.write_text(json.dumps(saved, indent=1))
        temporary.replace(self.path)


def identity(player, with_token=False):
    out = {k: player[k] for k in ("pid", "code", "name", "initial", "avatar", "visibility", "child", "email")}
    out["display"] = player["name"] + (" " + player["initial"] if player["initial"] else "")
    if with_token:
        out["token"] = player["token"]
    return out


class Service(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None
    key = None
    pack = b""
    pack_id = 1

    def log_message(self, format, *args):
        pass

    # Replies.
    def reply(self, status, body=None, headers=None):
        data = b"" if body is None else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("X-Vesk-Time", str(now()))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def refuse(self, status, message, **more):
        self.reply(status, dict(message=message, **more))

    # Requests.
    def me(self):
        auth = self.headers.get("Authorization", "")
        pid = self.state.tokens.get(auth[7:]) if auth.startswith("Bearer ") else None
        return self.state.players.get(pid) if pid else None

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.raw = self.rfile.read(length) if length else b""
        try:
            return json.loads(self.raw) if self.raw else {}
        except ValueError:
            return None

    def do_GET(self):
        with self.state.lock:
            self.route("GET", None)

    def do_POST(self):
        data = self.body()
        with self.state.lock:
            if data is None or not isinstance(data, dict):
                return self.refuse(400, "That request wasn't JSON.")
            self.route("POST", data)
            self.state.save()

    def route(self, method, data):
        url = urllib.parse.urlsplit(self.path)
        parts = [urllib.parse.unquote(p) for p in url.path.split("/")[1:]]
        query = dict(urllib.parse.parse_qsl(url.query))
        if method == "GET" and parts[:1] == ["pack-files"]:
            return self.send_pack()
        if parts[:1] != ["v1"]:
            return self.refuse(404, "No such page.")
        path = parts[1:]
        handler = getattr(self, "op_" + "_".join(p.replace("-", "_") for p in [method.lower()] + path[:2]), None)
        if method == "GET" and path[:1] == ["games"] and len(path) >= 3:
            handler = {"friends": self.get_game_friends, "top": self.get_top, "levels": self.get_level_bests}.get(path[2])
        if method == "POST" and path[:1] == ["friends"] and len(path) == 2 and path[1] != "request":
            handler = self.act
        if handler is None:
            return self.refuse(404, "No such page.")
        needs_me = not (method == "POST" and path in (["players"], ["recover"], ["recover", "code"])) and \
            not (method == "GET" and (path[:1] in (["pack"],) or path == ["games"] or (len(path) > 2 and path[2] == "top")))
        player = self.me()
        if needs_me and player is None:
            return self.refuse(401, "You're not signed in to Vesk Friends.")
        handler(player, path, query, data)

    # Joining and the player's details.
    def op_post_players(self, player, path, query, data):
        if data.get("agree") is not True:
            return self.refuse(400, "Joining needs the terms agreed.")
        name = str(data.get("name", "")).strip()
        if not 1 <= len(name) <= 20:
            return self.refuse(400, "Give a first name of 1 to 20 letters.")
        pid = "p" + secrets.token_hex(6)
        child = not data.get("over13", True)
        player = {"pid": pid, "token": secrets.token_urlsafe(24), "code": secrets.token_hex(3).upper(),
                  "name": name, "initial": str(data.get("initial", ""))[:1].upper(),
                  "avatar": int(data.get("avatar", 0) or 0),
                  "visibility": "friends" if child else data.get("visibility", "friends"),
                  "child": child, "email": False, "games": {}}
        self.state.players[pid] = player
        self.state.tokens[player["token"]] = pid
        self.reply(200, identity(player, True))

    def op_get_me(self, player, path, query, data):
        self.reply(200, identity(player))

    def op_post_me(self, player, path, query, data):
        if len(path) == 1:
            for key in ("name", "initial", "avatar", "visibility"):
                if key in data:
                    player[key] = data[key]
            if player["child"]:
                player["visibility"] = "friends"
            return self.reply(200, identity(player))
        sub = path[1]
        if sub == "leave":
            self.state.players.pop(player["pid"])
            self.state.tokens.pop(player["token"], None)
            self.state.friends = {f for f in self.state.friends if player["pid"] not in f}
            self.state.requests = {r for r in self.state.requests if player["pid"] not in r}
            return self.reply(200, {})
        if sub == "played":
            return self.played(player, data)
        if sub == "link-code":
            code = secrets.token_hex(4).upper()
            self.state.links[code] = (player["pid"], now() + 600)
            return self.reply(200, {"code": code, "expires": iso(now() + 600)})
        if sub == "link":
            pid, expires = self.state.links.pop(str(data.get("code", "")).upper(), (None, 0))
            if pid is None or expires < now() or pid not in self.state.players:
                return self.refuse(404, "That code isn't right, or it has run out.")
            return self.reply(200, identity(self.state.players[pid], True))
        if sub == "email":
            player["email"] = False
            return self.reply(200, {})
        return self.refuse(404, "No such page.")

    op_post_me_leave = op_post_me_played = op_post_me_link_code = op_post_me_link = op_post_me_email = op_post_me

    def op_post_recover(self, player, path, query, data):
        if len(path) == 1:
            return self.reply(200, {})
        return self.refuse(403, "That code isn't right.")

    op_post_recover_code = op_post_recover

    def op_post_report(self, player, path, query, data):
        self.reply(200, {})

    # Friends.
    def friend_record(self, pid):
        other = self.state.players[pid]
        games = [dict(game=g, **progress) for g, progress in other.get("games", {}).items()]
        return {"pid": pid, "name": identity(other)["display"], "avatar": other["avatar"], "games": games}

    def op_get_friends(self, player, path, query, data):
        me = player["pid"]
        friends = [self.friend_record(next(iter(f - {me}))) for f in self.state.friends if me in f]
        incoming = [self.friend_record(a) for a, b in self.state.requests if b == me]
        outgoing = [self.friend_record(b) for a, b in self.state.requests if a == me]
        self.reply(200, {"friends": friends, "incoming": incoming, "outgoing": outgoing})

    def op_post_friends(self, player, path, query, data):
        code = str(data.get("code", "")).strip().upper()
        other = next((p for p in self.state.players.values() if p["code"] == code), None)
        if other is None or other["pid"] == player["pid"]:
            return self.refuse(404, "No player has that code.")
        me, them = player["pid"], other["pid"]
        if (them, me) in self.state.requests:
            self.state.requests.discard((them, me))
            self.state.friends.add(frozenset((me, them)))
            return self.reply(200, {"friends": True})
        if frozenset((me, them)) not in self.state.friends:
            self.state.requests.add((me, them))
        self.reply(200, {"friends": False})

    op_post_friends_request = op_post_friends

    def act(self, player, path, query, data):
        me, them, action = player["pid"], str(data.get("pid", "")), path[1]
        if action == "accept" and (them, me) in self.state.requests:
            self.state.requests.discard((them, me))
            self.state.friends.add(frozenset((me, them)))
        elif action in ("decline", "block"):
            self.state.requests.discard((them, me))
            self.state.friends.discard(frozenset((me, them)))
        elif action == "remove":
            self.state.friends.discard(frozenset((me, them)))
            self.state.requests.discard((me, them))
        else:
            return self.refuse(404, "There's nothing to do with that player.")
        self.reply(200, {})

    # Boards.
    def row(self, pid, game, me):
        other = self.state.players[pid]
        progress = other.get("games", {}).get(game, {})
        return {"pid": pid, "name": identity(other)["display"], "avatar": other["avatar"],
                "levelId": progress.get("levelId", ""), "last": progress.get("last", ""),
                "level": progress.get("level", -1), "score": progress.get("score", -1), "me": pid == me}

    def get_game_friends(self, player, path, query, data):
        me, game = player["pid"], path[1]
        pids = [me] + [next(iter(f - {me})) for f in self.state.friends if me in f]
        rows = [self.row(pid, game, me) for pid in pids if game in self.state.players[pid].get("games", {})]
        rows.sort(key=lambda r: -r["score"])
        self.reply(200, {"resetAt": self.state.reset_at, "players": rows})

    def get_top(self, player, path, query, data):
        game, by = path[1], query.get("by", "score")
        me = player["pid"] if player else ""
        rows = [self.row(pid, game, me) for pid, p in self.state.players.items()
                if p["visibility"] == "public" and game in p.get("games", {})]
        rows.sort(key=lambda r: -r["level" if by == "level" else "score"])
        self.reply(200, {"resetAt": self.state.reset_at, "players": rows[:int(query.get("n", 50))]})

    def get_level_bests(self, player, path, query, data):
        me, game, level = player["pid"], path[1], path[3] if len(path) > 3 else ""
        pids = [me] + [next(iter(f - {me})) for f in self.state.friends if me in f]
        rows = []
        for pid in pids:
            best = self.state.players[pid].get("levelBests", {}).get(game + "/" + level)
            if best:
                other = self.state.players[pid]
                rows.append(dict(best, pid=pid, name=identity(other)["display"], avatar=other["avatar"], me=pid == me))
        rows.sort(key=lambda r: -r.get("out", 0))
        self.reply(200, {"players": rows})

    def op_get_games(self, player, path, query, data):
        self.reply(200, {"games": GAMES})

    def signed_ok(self):
        """None when the report may be taken, else the refusal (status, body)."""
        if self.key is None:
            return None
        stamp, nonce = self.headers.get("X-Vesk-Time", ""), self.headers.get("X-Vesk-Nonce", "")
        signature = self.headers.get("X-Vesk-Signature", "")
        if not stamp or not nonce or not signature:
            return 403, {"message": "That report wasn't signed.", "error": "signature"}
        canonical = "\n".join([SIGNING_TAG, "POST", urllib.parse.urlsplit(self.path).path, stamp, nonce,
                               hashlib.sha256(self.raw).hexdigest()])
        expected = hmac.new(self.key, canonical.encode(), hashlib.sha256).hexdigest()
        if not hmac.compare_digest(expected, signature):
            return 403, {"message": "That report's signature isn't right.", "error": "signature"}
        try:
            skew = abs(int(stamp) - now())
        except ValueError:
            skew = 1 << 62
        if skew > 300:
            return 403, {"message": "Your computer's clock is off.", "error": "time"}
        if nonce in self.state.nonces:
            return 403, {"message": "That report was sent before.", "error": "replay"}
        self.state.nonces.add(nonce)
        return None

    def played(self, player, data):
        refused = self.signed_ok()
        if refused:
            return self.reply(*refused)
        game = str(data.get("game", ""))
        progress = player.setdefault("games", {}).setdefault(game, {"score": -1, "level": -1})
        score = float(data.get("score", 0) or 0)
        new_best = score > progress.get("score", -1)
        progress.update(score=max(score, progress.get("score", -1)), level=int(data.get("level", -1)),
                        levelId=str(data.get("levelId", "")), last=iso(now()))
        best = data.get("levelBest")
        if isinstance(best, dict) and best.get("levelId"):
            key = game + "/" + str(best["levelId"])
            kept = player.setdefault("levelBests", {}).get(key)
            if kept is None or best.get("out", 0) > kept.get("out", 0):
                player["levelBests"][key] = {k: best[k] for k in ("out", "seconds", "stars") if k in best}
        self.reply(200, {"newBest": new_best})

    # The picture pack.
    def op_get_pack(self, player, path, query, data):
        host = self.headers.get("Host", "127.0.0.1")
        self.reply(200, {"id": self.pack_id, "url": f"http://{host}/pack-files/pack-{self.pack_id}.zip",
                         "sha256": hashlib.sha256(self.pack).hexdigest(), "size": len(self.pack)},
                   {"ETag": f'"pack-{self.pack_id}"'})

    def send_pack(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        self.send_header("Content-Length", str(len(self.pack)))
        self.end_headers()
        self.wfile.write(self.pack)


def main():
    parser = argparse.ArgumentParser(description="A loopback stand-in for the player service.")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--state")
    parser.add_argument("--key-file")
    parser.add_argument("--ready")
    parser.add_argument("--pictures", type=int, default=12)
    parser.add_argument("--unsafe-entry", action="store_true")
    args = parser.parse_args()
    Service.state = State(args.state)
    if args.key_file:
        seed = pathlib.Path(args.key_file).read_text().strip()
        if not (len(seed) >= 2 and seed[0] == seed[-1] == '"'):
            raise SystemExit("player_service: the key file holds the seed as one quoted text")
        Service.key = hashlib.sha256(KEY_PREFIX + seed[1:-1].encode()).digest()
    Service.pack = make_pack(args.pictures, Service.pack_id, args.unsafe_entry)
    loopback.serve(http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Service), args.ready)


if __name__ == "__main__":
    main()
