// Loopback servers for the page journeys: one serves the built page, the other stands in for
// the outside hosts the page fetches (Modrinth, avatar renders, the pack host's ranks list).
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";
import { deflateSync } from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
};

function listen(server) {
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server.address().port)));
}

export async function servePage(distDir) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/\/$/, "");
    let file = normalize(join(distDir, path === "" ? "index.html" : path));
    if (!file.startsWith(distDir) || !existsSync(file) || statSync(file).isDirectory()) {
      file = join(distDir, "index.html");
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  const port = await listen(server);
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** A small RGBA PNG drawn by a colour function of (x, y). */
export function makePng(w, h, colorAt) {
  const raw = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) {
    raw[y * (w * 4 + 1)] = 0;
    for (let x = 0; x < w; x++) raw.set(colorAt(x, y), y * (w * 4 + 1) + 1 + x * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// A blocky figure: head, shirt, trousers.
const BODY_PNG = makePng(16, 32, (x, y) => {
  const inside = (x0, x1, y0, y1) => x >= x0 && x < x1 && y >= y0 && y < y1;
  if (inside(4, 12, 0, 8)) return y < 2 ? [74, 48, 28, 255] : [224, 172, 130, 255];
  if (inside(4, 12, 8, 20) || inside(0, 4, 8, 19) || inside(12, 16, 8, 19))
    return inside(4, 12, 8, 20) ? [96, 72, 200, 255] : [224, 172, 130, 255];
  if (inside(4, 12, 20, 32)) return x === 8 ? [20, 20, 40, 255] : [40, 44, 90, 255];
  return [0, 0, 0, 0];
});
const AVATAR_PNG = makePng(8, 8, (x, y) => (y < 2 ? [74, 48, 28, 255] : (x === 2 || x === 5) && y === 4 ? [40, 40, 120, 255] : [224, 172, 130, 255]));

export async function serveOutside() {
  // status: the server-status answer, {status, body (a text, or a value sent as JSON), delayMs}.
  const state = {
    versions: {},
    ranks: { ranks: {}, players: [] },
    status: { status: 200, body: { online: false } },
    statusReplies: 0,
    bodyMissing: new Set(),
    requests: [],
  };
  const cors = {
    "Access-Control-Allow-Origin": "*",
    "Access-Control-Allow-Headers": "*, User-Agent",
    "Access-Control-Allow-Methods": "GET, OPTIONS",
  };
  const send = (res, status, type, body) => {
    res.writeHead(status, { ...cors, "Content-Type": type });
    res.end(body);
  };
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    state.requests.push({ method: req.method, path: url.pathname, search: url.search, ua: req.headers["user-agent"] });
    if (req.method === "OPTIONS") return send(res, 204, "text/plain", "");
    let m;
    if ((m = url.pathname.match(/^\/modrinth\/v2\/project\/([^/]+)\/version$/))) {
      const list = state.versions[decodeURIComponent(m[1])];
      return list ? send(res, 200, "application/json", JSON.stringify(list)) : send(res, 404, "application/json", "{}");
    }
    if (url.pathname === "/modrinth/v2/search") {
      if (state.searchBroken) return send(res, 200, "text/html", "<html>not json");
      return send(res, 200, "application/json", JSON.stringify({ hits: state.hits ?? [], total_hits: (state.hits ?? []).length }));
    }
    if (url.pathname === "/modrinth/v2/tag/category") return send(res, 200, "application/json", JSON.stringify(state.categories ?? []));
    if (url.pathname === "/modrinth/v2/projects") return send(res, 200, "application/json", JSON.stringify(state.projects ?? []));
    if (url.pathname.startsWith("/mcstatus/v2/status/java/")) {
      const { status, body, delayMs, statusText } = state.status;
      const text = typeof body === "string" ? body : JSON.stringify(body);
      const reply = () => {
        state.statusReplies++;
        const headers = { ...cors, "Content-Type": "application/json" };
        if (statusText !== undefined) res.writeHead(status, statusText, headers);
        else res.writeHead(status, headers);
        res.end(text);
      };
      return delayMs ? setTimeout(reply, delayMs) : reply();
    }
    if (url.pathname === "/pack/ranks.json") {
      if (state.ranksStatus) {
        res.writeHead(state.ranksStatus, { ...cors, "Content-Type": "text/plain" });
        return res.end("");
      }
      const body = typeof state.ranks === "string" ? state.ranks : JSON.stringify(state.ranks);
      return send(res, 200, "application/json", body);
    }
    if ((m = url.pathname.match(/^\/heads\/body\/([^/]+)\/300$/))) {
      if (state.bodyMissing.has(decodeURIComponent(m[1]))) return send(res, 404, "text/plain", "missing");
      return send(res, 200, "image/png", BODY_PNG);
    }
    if (url.pathname.startsWith("/heads/avatar/")) return send(res, 200, "image/png", AVATAR_PNG);
    send(res, 404, "text/plain", "not found");
  });
  const port = await listen(server);
  const base = `http://127.0.0.1:${port}`;
  return {
    state,
    endpoints: {
      modrinth_api: `${base}/modrinth`,
      mc_heads: `${base}/heads`,
      mcstatus: `${base}/mcstatus`,
      pack_host: `${base}/pack`,
      website: "https://zarvi.example",
      community_host: "play.zarvi.example",
    },
    close: () => new Promise((r) => server.close(r)),
  };
}
