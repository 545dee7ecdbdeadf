// Profil: rank, rank history, account, wallet, leaderboard, battle pass, loadout, collection
// and agent progress, and what changed since the last check.

import { h, empty, picture, section } from "../dom.js";
import { int, dec1, num, isNum, isEmptyRecord, signed, rankName, sample } from "../format.js";
import { stat, progressBar, ring } from "../widgets.js";
import { chartBox, COLORS } from "../charts.js";
import { valuePanel } from "../accounts.js";

const withId = (el, id) => {
  el.id = id;
  return el;
};

function rankPanel(rank) {
  if (isEmptyRecord(rank)) return withId(section("Rang", empty()), "rank-panel");
  const percentile = isNum(rank.percentile_estimate)
    ? `besser als ${dec1(rank.percentile_estimate).replace(/,0$/, "")} % der Spieler` : null;
  return h("section", { class: "panel", id: "rank-panel" },
    h("h3", { text: "Rang" }),
    h("div", { class: "rank" },
      picture(rank.current_icon, rank.current ?? "", "pic icon-l"),
      h("div", null,
        h("div", { class: "rank-name", text: rankName(rank.current) || "Unbewertet" }),
        isNum(rank.current_rr) ? h("div", { text: `${int(rank.current_rr)} RR` }) : null,
        percentile ? h("div", { class: "muted", text: percentile }) : null)),
    h("div", { class: "rank", },
      picture(rank.peak_icon, rank.peak ?? "", "pic icon-m"),
      h("div", null, h("div", { class: "stat-label", text: "Bester Rang" }), h("strong", { text: rankName(rank.peak) || "Unbewertet" }))));
}

// RR over time on one continuous scale: tier × 100 + RR. Each tier of the history gets a band
// from its start to the next tier's start, labelled at its start line; RR above 100 (the top
// ranks count on past 100) stays in its tier's band, which then reaches up to the highest point.
function historyPanel(history) {
  const entries = (Array.isArray(history) ? history : []).filter((e) => isNum(e?.tier) && isNum(e?.rr));
  if (entries.length === 0) return withId(section("Rangverlauf", empty("Keine Daten", "Spiel ein paar Ranked-Matches, dann siehst du hier deinen Verlauf.")), "history-panel");
  const tierNames = new Map(entries.map((e) => [e.tier * 100, rankName(e.tier_name) || `Stufe ${e.tier}`]));
  const values = entries.map((e) => e.tier * 100 + Math.max(0, e.rr));
  const starts = [...tierNames.keys()].sort((a, b) => a - b);
  const low = starts[0];
  const high = Math.max(starts[starts.length - 1] + 100, Math.ceil((Math.max(...values) + 10) / 50) * 50);
  const bands = {
    id: "tierBands",
    beforeDatasetsDraw(chart) {
      const { ctx, chartArea, scales } = chart;
      ctx.save();
      starts.forEach((start, i) => {
        const top = scales.y.getPixelForValue(i + 1 < starts.length ? starts[i + 1] : high);
        const bottom = scales.y.getPixelForValue(start);
        ctx.fillStyle = i % 2 === 0 ? "rgba(236,232,225,0.045)" : "rgba(236,232,225,0.015)";
        ctx.fillRect(chartArea.left, top, chartArea.right - chartArea.left, bottom - top);
      });
      ctx.restore();
    },
  };
  const box = chartBox("Rangverlauf: RR über die letzten Matches", (options) => {
    options.plugins.legend.display = false;
    options.scales.y.min = low;
    options.scales.y.max = high;
    // One label at the start line of each tier's band.
    options.scales.y.afterBuildTicks = (axis) => { axis.ticks = starts.map((value) => ({ value })); };
    options.scales.y.ticks.callback = (v) => tierNames.get(v) ?? "";
    options.scales.x.ticks.maxRotation = 0;
    options.scales.x.ticks.autoSkip = true;
    options.scales.x.ticks.maxTicksLimit = 8;
    options.plugins.tooltip.callbacks = {
      label: (item) => {
        const e = entries[item.dataIndex];
        const change = isNum(e.rr_change) ? ` (${signed(e.rr_change)})` : "";
        return `${rankName(e.tier_name) || "–"} · ${e.rr} RR${change}`;
      },
    };
    return {
      type: "line",
      data: { labels: entries.map((e) => e.date), datasets: [{ data: values, borderColor: COLORS.accent,
        backgroundColor: COLORS.accent, pointRadius: 3, tension: 0.25 }] },
      options,
      plugins: [bands],
    };
  }, "chart");
  const last = entries[entries.length - 1];
  return h("section", { class: "panel span-2", id: "history-panel" },
    h("div", { class: "row" }, h("h3", { text: "Rangverlauf" }),
      h("span", { class: "muted small", text: `${sample.ranked(entries.length)} · zuletzt ${last.date}` })),
    box);
}

function accountPanel(snapshot) {
  const p = snapshot.profile ?? {};
  const age = p.account_age;
  const badges = [];
  if (age?.is_og) badges.push(h("span", { class: "badge", text: "OG · seit Episode 1" }));
  if (age?.is_wannabe_og) badges.push(h("span", { class: "badge", text: "Fast-OG · Episode 2" }));
  return h("section", { class: "panel", id: "account-panel" },
    h("h3", { text: "Account" }),
    h("div", { class: "stats" },
      stat("Account-Level", isNum(p.account_level) && p.account_level > 0 ? int(p.account_level) : "–", "account-level"),
      stat("Ranked-Acts", isEmptyRecord(age) ? "–" : int(num(age.season_count)))),
    isEmptyRecord(age) ? null : h("p", { class: "muted small",
      text: age.season_count > 0 ? `Geschätzt: Ranked gespielt in ${int(age.season_count)} Acts.` : "Noch keine Ranked-Acts gefunden." }),
    badges.length ? h("div", null, badges) : null);
}

function walletPanel(wallet) {
  if (isEmptyRecord(wallet)) return withId(section("Guthaben", empty()), "wallet-panel");
  return h("section", { class: "panel", id: "wallet-panel" }, h("h3", { text: "Guthaben" }),
    h("div", { class: "stats" },
      stat("Valorant Points", int(num(wallet.vp))),
      stat("Radianit", int(num(wallet.radianite))),
      stat("Kingdom Credits", int(num(wallet.kingdom_credits)))));
}

function leaderboardPanel(board) {
  let body;
  if (isEmptyRecord(board) || board.eligible !== true) {
    body = h("p", { class: "muted", text: "Das Leaderboard gibt es ab Immortal – spiel dich hoch!" });
  } else if (!board.found) {
    body = h("p", { class: "muted", text: "Du bist im Leaderboard deiner Region gerade nicht zu finden." });
  } else {
    body = h("div", { class: "stats" },
      stat("Platz", isNum(board.rank) ? `#${int(board.rank)}` : "–"),
      stat("Spieler", int(board.total_players)),
      stat("RR", int(board.rr)));
  }
  return h("section", { class: "panel", id: "leaderboard-panel" }, h("h3", { text: "Leaderboard" }), body);
}

function battlepassPanel(bp) {
  if (isEmptyRecord(bp)) return withId(section("Battle Pass", empty()), "battlepass-panel");
  const needed = num(bp.xp_needed_next_tier);
  const fraction = needed > 0 ? num(bp.xp_into_tier) / needed : 1;
  return h("section", { class: "panel", id: "battlepass-panel" }, h("h3", { text: "Battle Pass" }),
    h("strong", { text: bp.name || "Aktueller Pass" }),
    h("div", { class: "row" },
      h("span", { class: "stat-value", text: `Stufe ${int(num(bp.tier))}` }),
      isNum(bp.total_tiers) ? h("span", { class: "muted", text: `von ${int(bp.total_tiers)}` }) : null),
    progressBar(fraction, "Fortschritt zur nächsten Stufe"),
    h("p", { class: "muted small", text: needed > 0 ? `${int(num(bp.xp_into_tier))} / ${int(needed)} XP bis zur nächsten Stufe`
      : "Letzte Stufe erreicht." }));
}

function loadoutPanel(loadout) {
  if (isEmptyRecord(loadout)) return h("section", { class: "panel span-2", id: "loadout-panel" }, h("h3", { text: "Ausrüstung" }), empty());
  const guns = Array.isArray(loadout.guns) ? loadout.guns : [];
  const sprays = Array.isArray(loadout.sprays) ? loadout.sprays : [];
  return h("section", { class: "panel span-2", id: "loadout-panel" }, h("h3", { text: "Ausrüstung" }),
    h("div", { class: "player-card" },
      picture(loadout.card_icon, loadout.card_name ?? ""),
      h("div", null,
        h("strong", { text: loadout.card_name ?? "Keine Spielerkarte" }),
        h("div", { class: "muted", text: loadout.title_name || "Kein Titel" }))),
    guns.length ? h("div", { class: "loadout" }, guns.map((g) =>
      h("div", { class: "gun", title: g.name_en ? `Englisch: ${g.name_en}` : null }, picture(g.icon, ""), h("div", { text: g.name ?? "–" })))) : empty("Keine Skins ausgerüstet"),
    sprays.length ? h("p", { class: "muted small", text: "Sprays: " + sprays.map((s) => s.name ?? "–").join(" · ") }) : null);
}

function progressPanel(collection, agents) {
  const rings = [];
  if (!isEmptyRecord(collection)) rings.push(ring(num(collection.owned), num(collection.total), "Skin-Sammlung"));
  if (!isEmptyRecord(agents)) rings.push(ring(num(agents.owned), num(agents.total), "Agenten", true));
  return h("section", { class: "panel", id: "progress-panel" }, h("h3", { text: "Sammlung" }),
    rings.length ? h("div", { class: "rings" }, rings) : empty());
}

function comparePanel(previous) {
  if (!previous || typeof previous !== "object") {
    return h("section", { class: "panel", id: "compare-panel" }, h("h3", { text: "Seit deinem letzten Check" }),
      empty("Das ist dein erster Check.", "Beim nächsten Mal siehst du hier, was sich seitdem getan hat."));
  }
  const days = num(previous.days_ago);
  const since = days === 0 ? "seit heute" : days === 1 ? "seit gestern" : `seit ${int(days)} Tagen`;
  const parts = [`${signed(num(previous.new_skins)).replace(/^0$/, "±0")} Skins`];
  if (isNum(previous.levels_per_week)) parts.push(`${signed(previous.levels_per_week, 1)} Level pro Woche`);
  const rankChange = previous.rank_before && previous.rank_after && previous.rank_before !== previous.rank_after
    ? `Rang: ${rankName(previous.rank_before)} → ${rankName(previous.rank_after)}` : previous.rank_after ? `Rang unverändert: ${rankName(previous.rank_after)}` : null;
  return h("section", { class: "panel", id: "compare-panel" }, h("h3", { text: "Seit deinem letzten Check" }),
    h("p", { class: "compare" }, h("b", { text: since }), ": " + parts.join(", ")),
    rankChange ? h("p", { class: "muted", text: rankChange }) : null,
    isNum(previous.level_gained) ? h("p", { class: "muted small", text: `+${int(previous.level_gained)} Level in ${int(previous.level_span_days)} Tagen` }) : null);
}

export function render(root, state) {
  const s = state.snapshot;
  const p = s.profile ?? {};
  root.append(
    h("div", { class: "view-head" }, h("h2", { text: "Profil" }), h("span", { class: "muted", text: s.riot_id || "" })),
    h("div", { class: "grid-3" },
      rankPanel(p.rank),
      historyPanel(p.rank_history),
      valuePanel(s),
      accountPanel(s),
      walletPanel(p.wallet),
      leaderboardPanel(p.leaderboard),
      battlepassPanel(s.battlepass),
      progressPanel(p.collection_progress, p.agent_progress),
      comparePanel(s.previous_check),
      loadoutPanel(p.current_loadout)));
}

