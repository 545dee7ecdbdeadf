// Pictures for sharing, drawn on canvases: the locker card, the wallpaper, its animation (as a
// WebM from the canvas stream and as a GIF) and single item cards. Only embedded images (data
// URIs) are drawn, so a canvas never becomes unreadable through a foreign image.

import { RARITY_COLORS, rarityOf } from "./views/items.js";
import { rankName } from "./format.js";

const BG = "#0F1923";
const PANEL = "#1B2733";
const TEXT = "#ECE8E1";
const MUTED = "#8B978F";
const ACCENT = "#FF4655";
const whole = new Intl.NumberFormat("de-DE");

export async function fontsReady() {
  try {
    await Promise.all(["400 20px Inter", "700 20px Inter", "800 20px Inter"].map((f) => document.fonts.load(f)));
  } catch { /* the system font is used then */ }
}

function loadImage(src) {
  return new Promise((resolve) => {
    if (typeof src !== "string" || !src.startsWith("data:image/")) { resolve(null); return; }
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = src;
  });
}

// The `n` most valuable skins, each once: levels and copies of one skin share name and weapon.
export function topSkins(snapshot, n) {
  const skins = Array.isArray(snapshot?.inventory?.skin_levels) ? snapshot.inventory.skin_levels : [];
  const seen = new Set();
  const out = [];
  for (const skin of [...skins].sort((a, b) => (b.price_vp ?? 0) - (a.price_vp ?? 0))) {
    const key = `${skin.name ?? ""}\u0000${skin.weapon ?? ""}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(skin);
    if (out.length === n) break;
  }
  return out;
}

export async function withImages(items) {
  return Promise.all(items.map(async (item) => ({ item, img: await loadImage(item.icon) })));
}

function fitText(ctx, text, maxWidth) {
  if (ctx.measureText(text).width <= maxWidth) return text;
  let t = text;
  while (t.length > 1 && ctx.measureText(t + "…").width > maxWidth) t = t.slice(0, -1);
  return t + "…";
}

function background(ctx, w, h, phase = 0) {
  const g = ctx.createLinearGradient(0, 0, w, h);
  g.addColorStop(0, BG);
  g.addColorStop(1, "#16222e");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, w, h);
  ctx.save();
  ctx.globalAlpha = 0.08;
  ctx.strokeStyle = TEXT;
  ctx.lineWidth = Math.max(1, w / 960);
  const step = w / 16;
  const shift = (phase % 1) * step;
  for (let x = -h + shift; x < w; x += step) {
    ctx.beginPath();
    ctx.moveTo(x, h);
    ctx.lineTo(x + h, 0);
    ctx.stroke();
  }
  ctx.restore();
  ctx.fillStyle = ACCENT;
  ctx.beginPath();
  ctx.moveTo(w * 0.72, 0);
  ctx.lineTo(w, 0);
  ctx.lineTo(w, h * 0.06);
  ctx.lineTo(w * 0.76, h * 0.06);
  ctx.closePath();
  ctx.fill();
}

function tile(ctx, entry, x, y, w, h, scale) {
  const { item, img } = entry;
  const color = RARITY_COLORS[rarityOf(item.tier)?.key ?? "none"];
  ctx.fillStyle = PANEL;
  ctx.fillRect(x, y, w, h);
  ctx.fillStyle = color;
  ctx.fillRect(x, y, w, 4 * scale);
  const pad = 10 * scale;
  const imgH = h - 48 * scale;
  if (img) {
    const s = Math.min((w - 2 * pad) / img.naturalWidth, (imgH - 2 * pad) / img.naturalHeight);
    const iw = img.naturalWidth * s;
    const ih = img.naturalHeight * s;
    ctx.drawImage(img, x + (w - iw) / 2, y + 4 * scale + (imgH - ih) / 2, iw, ih);
  } else {
    ctx.fillStyle = color;
    ctx.globalAlpha = 0.15;
    ctx.fillRect(x + pad, y + pad + 4 * scale, w - 2 * pad, imgH - 2 * pad);
    ctx.globalAlpha = 1;
  }
  ctx.fillStyle = TEXT;
  ctx.font = `600 ${15 * scale}px Inter, sans-serif`;
  ctx.fillText(fitText(ctx, item.name || "–", w - 2 * pad), x + pad, y + h - 24 * scale);
  ctx.fillStyle = MUTED;
  ctx.font = `500 ${13 * scale}px Inter, sans-serif`;
  ctx.fillText(item.price_vp > 0 ? `${whole.format(item.price_vp)} VP` : "ohne Preis", x + pad, y + h - 8 * scale);
}

function counts(snapshot) {
  const inv = snapshot?.inventory ?? {};
  const n = (k) => (Array.isArray(inv[k]) ? inv[k].length : 0);
  return `${n("skin_levels")} Skins · ${n("buddies")} Buddys · ${n("sprays")} Sprays · ${n("player_cards")} Spielerkarten · ${n("titles")} Titel`;
}

// The locker card (1200 × 630) or the wallpaper (1920 × 1080); `phase` animates the lines and
// `reveal` (0 to 1) counts the value up.
export function drawLocker(canvas, snapshot, entries, { phase = 0, reveal = 1 } = {}) {
  const w = canvas.width;
  const h = canvas.height;
  const scale = w / 1200;
  const ctx = canvas.getContext("2d");
  background(ctx, w, h, phase);
  const left = 60 * scale;
  ctx.textBaseline = "alphabetic";
  ctx.fillStyle = ACCENT;
  ctx.font = `800 ${20 * scale}px Inter, sans-serif`;
  ctx.fillText("VALORANT ZELVO", left, 70 * scale);
  ctx.fillStyle = TEXT;
  ctx.font = `700 ${34 * scale}px Inter, sans-serif`;
  ctx.fillText(fitText(ctx, snapshot?.riot_id || "Mein Spind", 480 * scale), left, 130 * scale);
  ctx.fillStyle = MUTED;
  ctx.font = `500 ${18 * scale}px Inter, sans-serif`;
  ctx.fillText("Geschätzter Spind-Wert", left, 200 * scale);
  ctx.fillStyle = TEXT;
  ctx.font = `800 ${78 * scale}px Inter, sans-serif`;
  const value = Math.round((snapshot?.total_value_vp ?? 0) * Math.min(1, reveal));
  ctx.fillText(whole.format(value), left, 285 * scale);
  const valueWidth = ctx.measureText(whole.format(value)).width;
  ctx.fillStyle = ACCENT;
  ctx.font = `800 ${30 * scale}px Inter, sans-serif`;
  ctx.fillText("VP", left + valueWidth + 14 * scale, 285 * scale);
  ctx.fillStyle = MUTED;
  ctx.font = `500 ${16 * scale}px Inter, sans-serif`;
  ctx.fillText(counts(snapshot), left, 330 * scale);
  const rank = snapshot?.profile?.rank?.current;
  if (rank) ctx.fillText(`Rang: ${rankName(rank)}`, left, 360 * scale);
  ctx.fillText(`Stand ${snapshot?.exported_at ?? ""}`, left, h - 40 * scale);

  const cols = 2;
  const tw = 250 * scale;
  const th = 160 * scale;
  const gap = 16 * scale;
  const x0 = w - left - cols * tw - (cols - 1) * gap;
  const rows = Math.max(1, Math.floor((h - 120 * scale) / (th + gap)));
  const y0 = (h - rows * th - (rows - 1) * gap) / 2 + 10 * scale;
  entries.slice(0, cols * rows).forEach((entry, i) => {
    tile(ctx, entry, x0 + (i % cols) * (tw + gap), y0 + Math.floor(i / cols) * (th + gap), tw, th, scale);
  });
}

// One item card (600 × 340).
export function drawItemCard(canvas, entry, riotId) {
  const ctx = canvas.getContext("2d");
  const w = canvas.width;
  const h = canvas.height;
  const scale = w / 600;
  background(ctx, w, h);
  tile(ctx, entry, 24 * scale, 40 * scale, w - 48 * scale, h - 64 * scale, scale * 1.6);
  ctx.fillStyle = ACCENT;
  ctx.font = `800 ${13 * scale}px Inter, sans-serif`;
  ctx.fillText("VALORANT ZELVO", 24 * scale, 26 * scale);
  // The Riot ID beside the name, left of the accent band in the top right corner.
  const brandWidth = ctx.measureText("VALORANT ZELVO").width;
  ctx.fillStyle = MUTED;
  ctx.font = `500 ${13 * scale}px Inter, sans-serif`;
  const who = riotId ? fitText(ctx, `· ${riotId}`, w * 0.7 - 36 * scale - brandWidth) : "";
  ctx.fillText(who, 24 * scale + brandWidth + 8 * scale, 26 * scale);
}

export function makeCanvas(width, height) {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export function base64Of(dataUrl) {
  return dataUrl.slice(dataUrl.indexOf(",") + 1);
}

function bytesToBase64(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

async function recordOnce(snapshot, entries, width, height, seconds) {
  const fps = 30;
  const canvas = makeCanvas(width, height);
  drawLocker(canvas, snapshot, entries, { reveal: 0 });
  const stream = canvas.captureStream(0);
  const [track] = stream.getVideoTracks();
  // VP8 first: it encodes fastest in software, where a busy machine drops VP9 frames.
  const type = ["video/webm;codecs=vp8", "video/webm;codecs=vp9", "video/webm"].find((t) => MediaRecorder.isTypeSupported(t));
  const recorder = new MediaRecorder(stream, type ? { mimeType: type, videoBitsPerSecond: 3_000_000 } : undefined);
  const chunks = [];
  recorder.ondataavailable = (e) => { if (e.data.size) chunks.push(e.data); };
  const stopped = new Promise((resolve) => { recorder.onstop = resolve; });
  recorder.start(500);
  const start = performance.now();
  await new Promise((resolve) => {
    const timer = setInterval(() => {
      const t = (performance.now() - start) / 1000;
      drawLocker(canvas, snapshot, entries, { phase: t * 0.6, reveal: t / (seconds * 0.6) });
      track.requestFrame();
      if (t >= seconds) { clearInterval(timer); resolve(); }
    }, 1000 / fps);
  });
  recorder.stop();
  await stopped;
  track.stop();
  return new Blob(chunks, { type: "video/webm" });
}

// The animated wallpaper as WebM: the browser's MediaRecorder on the canvas stream, frames
// handed over one by one (requestFrame). A browser without a hardware encoder may give no
// frames at 720p; the video is then recorded once more at half the size.
export async function recordWebm(snapshot, entries, seconds = 2.5) {
  if (typeof MediaRecorder === "undefined") throw new Error("Dein Browser kann keine Videos aufnehmen.");
  let blob = await recordOnce(snapshot, entries, 1280, 720, seconds);
  if (blob.size < 1024) blob = await recordOnce(snapshot, entries, 640, 360, seconds);
  if (blob.size < 1024) throw new Error("Das Video konnte nicht aufgenommen werden.");
  return bytesToBase64(new Uint8Array(await blob.arrayBuffer()));
}

// The animated wallpaper as GIF, encoded with gifenc (vendor/): smaller and a little slower.
export async function encodeGif(snapshot, entries, frames = 18) {
  let gifenc;
  try {
    gifenc = await import("../vendor/gifenc.esm.js");
  } catch {
    throw new Error("Der GIF-Baustein fehlt (vendor/gifenc.esm.js).");
  }
  const { GIFEncoder, quantize, applyPalette } = gifenc;
  const canvas = makeCanvas(640, 360);
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  const gif = GIFEncoder();
  // One palette for all frames, taken from the finished picture: the frames differ only in
  // the moving lines and the counting value, and a shared palette keeps colours from flickering.
  drawLocker(canvas, snapshot, entries, { phase: 0, reveal: 1 });
  const palette = quantize(ctx.getImageData(0, 0, canvas.width, canvas.height).data, 128);
  for (let i = 0; i < frames; i++) {
    drawLocker(canvas, snapshot, entries, { phase: i / frames, reveal: (i + 1) / (frames * 0.6) });
    const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
    gif.writeFrame(applyPalette(data, palette), canvas.width, canvas.height, { palette: i === 0 ? palette : undefined, delay: 90 });
    await new Promise((r) => setTimeout(r, 0)); // keeps the page responsive
  }
  gif.finish();
  return bytesToBase64(gif.bytes());
}
