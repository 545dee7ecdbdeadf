// Shop: today's offers with a live countdown, and the Night Market when it runs.

import { h, empty } from "../dom.js";
import { countdown, int, num, vp, isNum } from "../format.js";
import { itemCard } from "./items.js";

let timer = 0;

function liveCountdown(seconds, receivedAt, id) {
  const el = h("span", { class: "countdown", id, role: "timer" });
  const tick = () => {
    const left = num(seconds) - (performance.now() - receivedAt) / 1000;
    el.textContent = left > 0 ? countdown(left, { dative: true }) : "jetzt – lade den Spind neu";
  };
  tick();
  return { el, tick };
}

export function render(root, state) {
  clearInterval(timer);
  const shop = state.snapshot.shop;
  root.append(h("div", { class: "view-head" }, h("h2", { text: "Shop" })));
  const ticks = [];
  const items = Array.isArray(shop?.items) ? shop.items : [];
  if (!shop || typeof shop !== "object" || items.length === 0) {
    root.append(h("section", { class: "panel", id: "shop-daily" }, h("h3", { text: "Heute im Shop" }),
      empty("Keine Daten", "Der Shop konnte gerade nicht gelesen werden. Lade deinen Spind später noch einmal.")));
  } else {
    const c = liveCountdown(shop.reset_seconds, state.snapshotReceivedAt, "shop-reset");
    ticks.push(c.tick);
    const total = items.reduce((s, i) => s + num(i.price_vp), 0);
    const offers = items.length === 1 ? "1 Angebot" : `${int(items.length)} Angebote`;
    root.append(h("section", { class: "panel", id: "shop-daily" },
      h("div", { class: "view-head" },
        h("div", null, h("h3", { text: "Heute im Shop" }), h("span", { class: "muted small", text: `${offers} · zusammen ${vp(total)}` })),
        h("div", null, h("span", { class: "muted", text: "Neue Angebote in " }), c.el)),
      h("div", { class: "shop-items" }, items.map((i) => itemCard(i)))));
  }

  const night = shop?.night_market;
  if (night?.active && Array.isArray(night.items) && night.items.length) {
    const c = liveCountdown(night.reset_seconds, state.snapshotReceivedAt, "night-reset");
    ticks.push(c.tick);
    root.append(h("section", { class: "panel night", id: "night-market" },
      h("div", { class: "view-head" },
        h("h3", { text: "Nachtmarkt" }),
        h("div", null, h("span", { class: "muted", text: "Endet in " }), c.el)),
      h("div", { class: "shop-items" }, night.items.map((i) => itemCard(i, {
        price: h("span", { class: "item-price" },
          isNum(i.original_price_vp) ? h("span", { class: "old-price", text: int(i.original_price_vp) }) : null, " ",
          h("span", { text: vp(i.discounted_price_vp) }), " ",
          h("span", { class: "discount", text: `−${int(num(i.discount_percent))} %` })),
      })))));
  } else {
    root.append(h("section", { class: "panel", id: "night-market" }, h("h3", { text: "Nachtmarkt" }),
      empty("Gerade kein Nachtmarkt.", "Sobald er läuft, siehst du hier deine sechs Rabatt-Angebote.")));
  }
  if (ticks.length) {
    timer = setInterval(() => {
      if (!root.isConnected || root.hidden) return;
      for (const t of ticks) t();
    }, 1000);
  }
}
