// Teilen: the locker card, the wallpaper (PNG, WebM, GIF), the raw snapshot as JSON, a batch
// of item cards, and a few links. Every save shows its result in place.

import { call } from "../../bridge.js";
import { h } from "../dom.js";
import { isHttpsLink } from "../format.js";
import { drawLocker, drawItemCard, makeCanvas, base64Of, recordWebm, encodeGif, topSkins, withImages, fontsReady } from "../share.js";

const BATCH_SIZE = 6;
const LINKS = [
  ["Offizielle Valorant-Seite", "https://playvalorant.com/de-de/"],
  ["Riot-Support", "https://support-valorant.riotgames.com/hc/de"],
];

let animation = 0;
let busy = false;

function result(el, outcome) {
  el.classList.remove("ok", "bad");
  if (outcome.ok) { el.classList.add("ok"); el.textContent = `Gespeichert: ${outcome.ok}`; }
  else if (outcome.cancelled) el.textContent = "Abgebrochen";
  else if (outcome.unknown) { el.classList.add("bad"); el.textContent = "Nicht gespeichert – abgebrochen, oder die Datei ließ sich nicht schreiben."; }
  else {
    el.classList.add("bad");
    const raw = String(outcome.error ?? "");
    el.replaceChildren(`Speichern fehlgeschlagen: ${saveReason(raw)}`,
      raw ? h("details", { class: "error-detail" }, h("summary", { text: "Details" }), h("pre", { text: raw })) : "");
  }
}

// Why a save failed, in the player's words; the program's own text stays in the details.
function saveReason(raw) {
  if (!raw) return "Der Grund ist unbekannt.";
  if (/nicht gespeichert werden|Schreibfehler|No such file|denied|Permission|read-only|space/i.test(raw)) {
    return "Die Datei ließ sich am gewählten Ort nicht schreiben. Wähl einen anderen Ordner.";
  }
  if (/https?:|Unerwarteter Fehler/.test(raw)) return "Ein unerwarteter Fehler ist aufgetreten.";
  return raw;
}

// The save operations answer in three shapes: {success, path|folder}, {cancelled}, {error} for
// image, JSON and batch; a path or null for the wallpaper family, whose null stands for a
// cancelled dialog and for a failed write alike (so the page cannot call it either).
function readAnswer(answer) {
  if (typeof answer === "string") return { ok: answer };
  if (answer === null) return { unknown: true };
  if (answer?.success) return { ok: answer.path ?? `${answer.count} Bilder in ${answer.folder}` };
  if (answer?.cancelled) return { cancelled: true };
  return { error: answer?.error };
}

// The first lines of the JSON file as it will be saved; long values (embedded images) cut and
// ids left out of the picture (they are in the file).
const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/gi;
function jsonPreview(snapshot) {
  const lines = JSON.stringify(snapshot, null, 2).split("\n", 14)
    .map((line) => line.replace(UUID, "…"))
    .map((line) => (line.length > 64 ? line.slice(0, 63) + "…" : line));
  return h("pre", { class: "json-preview", "aria-label": "Anfang der JSON-Datei", text: lines.join("\n") + "\n  …" });
}

function shareCard(id, title, text, preview, label, action) {
  const button = h("button", { type: "button", class: "primary", id: `share-${id}`, text: label });
  const out = h("p", { class: "share-result", id: `share-${id}-result`, role: "status" });
  button.addEventListener("click", async () => {
    busy = true;
    button.disabled = true;
    out.classList.remove("ok", "bad");
    out.textContent = "Wird erstellt…";
    try {
      result(out, readAnswer(await action((t) => { out.textContent = t; })));
    } catch (error) {
      result(out, { error: error.message });
    }
    button.disabled = false;
    busy = false;
  });
  return h("section", { class: "panel share-card", id: `card-${id}` },
    h("h3", { text: title }), h("div", { class: "preview" }, preview), h("p", { class: "muted small", text }), button, out);
}

export function render(root, state) {
  clearTimeout(animation);
  const snapshot = state.snapshot;
  const cardCanvas = makeCanvas(1200, 630);
  const wallCanvas = makeCanvas(1920, 1080);
  const animCanvas = makeCanvas(960, 540);
  const gifCanvas = makeCanvas(640, 360);
  const itemCanvas = makeCanvas(600, 340);
  const top = topSkins(snapshot, 6);
  const batch = topSkins(snapshot, BATCH_SIZE);
  const ready = (async () => {
    await fontsReady();
    const entries = await withImages(top);
    const batchEntries = await withImages(batch);
    drawLocker(cardCanvas, snapshot, entries);
    drawLocker(wallCanvas, snapshot, entries);
    if (batchEntries.length) drawItemCard(itemCanvas, batchEntries[0], snapshot.riot_id);
    // The previews move at a calm 15 frames per second, only while they are on screen and no
    // picture is being made.
    const start = performance.now();
    const loop = () => {
      if (!animCanvas.isConnected) return;
      if (!root.hidden && !busy) {
        const t = (performance.now() - start) / 1000;
        drawLocker(animCanvas, snapshot, entries, { phase: t * 0.6, reveal: (t % 6) / 1.5 });
        drawLocker(gifCanvas, snapshot, entries, { phase: t * 0.6, reveal: (t % 6) / 1.5 });
      }
      animation = setTimeout(loop, 1000 / 15);
    };
    loop();
    return { entries, batchEntries };
  })();

  root.append(
    h("div", { class: "view-head" }, h("h2", { text: "Teilen" }),
      h("span", { class: "muted", text: "Zeig deinen Spind – als Bild, Wallpaper, Video oder Datei." })),
    h("div", { class: "share-grid" },
      shareCard("image", "Spind-Bild", "Dein Spind als Bild mit Gesamtwert und deinen wertvollsten Skins (1200 × 630).", cardCanvas,
        "Als PNG speichern", async () => {
          await ready;
          return call("save_image", cardCanvas.toDataURL("image/png"));
        }),
      shareCard("wallpaper", "Wallpaper", "Dein Spind als Desktop-Hintergrund in Full HD (1920 × 1080).", wallCanvas,
        "Wallpaper speichern", async () => {
          await ready;
          return call("zelvo_save_wallpaper", base64Of(wallCanvas.toDataURL("image/png")), "valorant-zelvo-wallpaper.png");
        }),
      shareCard("video", "Animiertes Wallpaper (Video)", "Ein kurzes WebM-Video mit deinem Spind-Wert, der hochzählt.", animCanvas,
        "Als WebM speichern", async (progress) => {
          const { entries } = await ready;
          progress("Nehme das Video auf…");
          return call("zelvo_save_video", await recordWebm(snapshot, entries), "valorant-zelvo-wallpaper.webm");
        }),
      shareCard("gif", "Animiertes Wallpaper (GIF)", "Die Animation als GIF (640 × 360) – läuft überall, auch im Chat.", gifCanvas,
        "Als GIF speichern", async (progress) => {
          const { entries } = await ready;
          progress("Erstelle das GIF…");
          return call("zelvo_save_gif", await encodeGif(snapshot, entries), "valorant-zelvo-wallpaper.gif");
        }),
      shareCard("batch", "Item-Bilder", `Deine ${batch.length} wertvollsten Skins als einzelne PNG-Bilder in einem Ordner.`, itemCanvas,
        "Item-Bilder speichern", async () => {
          const { batchEntries } = await ready;
          const urls = batchEntries.map((entry) => {
            const c = makeCanvas(600, 340);
            drawItemCard(c, entry, snapshot.riot_id);
            return c.toDataURL("image/png");
          });
          return call("save_images_batch", urls, "valorant-zelvo");
        }),
      shareCard("json", "Rohdaten (JSON)", "Der komplette Snapshot als JSON-Datei – zum Archivieren oder Vergleichen.",
        jsonPreview(snapshot),
        "JSON speichern", () => call("save_json", JSON.stringify(snapshot, null, 2), "mein-valorant-zelvo.json")),
      linksCard(state)));
}

function linksCard(state) {
  const out = h("p", { class: "share-result", id: "share-link-result", role: "status" });
  const links = [...LINKS];
  if (isHttpsLink(state.update?.download_url)) links.unshift(["Valorant Zelvo herunterladen", state.update.download_url]);
  return h("section", { class: "panel share-card", id: "card-links" }, h("h3", { text: "Links" }),
    h("div", { class: "stack" }, links.map(([label, url]) => {
      const b = h("button", { type: "button", class: "link-button", "data-url": url, text: label });
      b.addEventListener("click", async () => {
        const answer = await call("open_link", url).catch((e) => ({ error: e.message }));
        out.classList.remove("ok", "bad");
        if (answer?.success) { out.classList.add("ok"); out.textContent = `Im Browser geöffnet: ${label}`; }
        else { out.classList.add("bad"); out.textContent = answer?.error ?? "Link konnte nicht geöffnet werden."; }
      });
      return b;
    })), out);
}
