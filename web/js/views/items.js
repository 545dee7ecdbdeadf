// Item cards shared by the locker, the shop and the share view.

import { h, append, picture } from "../dom.js";
import { vp } from "../format.js";

export const RARITIES = [
  { tier: "Select Edition", key: "select", label: "Select" },
  { tier: "Deluxe Edition", key: "deluxe", label: "Deluxe" },
  { tier: "Premium Edition", key: "premium", label: "Premium" },
  { tier: "Exclusive Edition", key: "exclusive", label: "Exclusive" },
  { tier: "Ultra Edition", key: "ultra", label: "Ultra" },
];
export const RARITY_COLORS = { select: "#5A9FE2", deluxe: "#009587", premium: "#D1548D",
  exclusive: "#F5955B", ultra: "#FAD663", none: "#6b7480" };

export const hasPrice = (item) => typeof item?.price_vp === "number" && item.price_vp > 0;
export const priceText = (item) => (hasPrice(item) ? vp(item.price_vp) : "ohne Preis");

export function rarityOf(tier) {
  return RARITIES.find((r) => r.tier === tier) ?? null;
}

// One card: image in a fixed box, name, weapon or rarity, price. The English name (when the
// record has one) is the card's hover text.
export function itemCard(item, { shape = "", price = null, count = 1 } = {}) {
  const rarity = rarityOf(item.tier);
  const name = item.name || "Unbenannt";
  const english = typeof item.name_en === "string" && item.name_en && item.name_en !== item.name ? item.name_en : null;
  const card = h("article", { class: `item ${shape} ${rarity ? "rarity-" + rarity.key : ""}`.trim(),
    // Reachable with Tab: the card's label reads everything on it.
    tabindex: "0",
    "aria-label": `${count > 1 ? count + " × " : ""}${name}${english ? " (" + english + ")" : ""}${item.weapon ? ", " + item.weapon : ""}, ${rarity ? rarity.label : "ohne Stufe"}, ${priceText(item)}` });
  if (english) card.title = `Englisch: ${english}`;
  append(card, [
    shape === "text" ? null : picture(item.icon, ""),
    count > 1 ? h("span", { class: "count", title: `${count} Stück`, text: `${count}×` }) : null,
    h("div", { class: "item-name", text: name }),
    item.weapon ? h("div", { class: "item-weapon", text: item.weapon }) : null,
    h("div", { class: "item-meta" },
      h("span", { class: "rarity-name", text: rarity ? rarity.label : "ohne Stufe" }),
      price ?? h("span", { class: "item-price" + (hasPrice(item) ? "" : " unpriced"), text: priceText(item) })),
  ]);
  return card;
}
