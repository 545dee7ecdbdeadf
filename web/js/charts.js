// Line charts through Chart.js (served from vendor/, loaded as a classic script before the
// modules). Without the library the chart's box shows a short note instead.

import { h } from "./dom.js";

const COLORS = { text: "#ECE8E1", muted: "#8B978F", grid: "rgba(236,232,225,0.08)", accent: "#FF4655" };

export function chartsAvailable() {
  return typeof window.Chart === "function";
}

function baseOptions() {
  return {
    responsive: true,
    maintainAspectRatio: false,
    animation: false,
    locale: "de-DE",
    interaction: { mode: "index", intersect: false },
    plugins: {
      legend: { labels: { color: COLORS.text, boxWidth: 12, font: { family: "Inter" } } },
      tooltip: { titleFont: { family: "Inter" }, bodyFont: { family: "Inter" } },
    },
    scales: {
      x: { ticks: { color: COLORS.muted, font: { family: "Inter" } }, grid: { color: COLORS.grid } },
      y: { ticks: { color: COLORS.muted, font: { family: "Inter" } }, grid: { color: COLORS.grid } },
    },
  };
}

// A chart in a box of fixed height (no layout jump when it draws). `config(Chart)` returns the
// Chart.js configuration; releaseCharts() frees the charts of a view that is drawn anew.
export function chartBox(label, config, className = "chart") {
  const box = h("div", { class: className, role: "img", "aria-label": label });
  if (!chartsAvailable()) {
    box.append(h("p", { class: "muted", text: "Diagramm nicht verfügbar." }));
    return box;
  }
  const canvas = h("canvas");
  box.append(canvas);
  // Drawn once the box is in the page, so Chart.js can measure it.
  requestAnimationFrame(() => {
    if (!box.isConnected) return;
    live.add(new window.Chart(canvas, config(baseOptions())));
  });
  return box;
}

const live = new Set();

// Destroys the charts inside `root` (before a view draws itself anew).
export function releaseCharts(root) {
  for (const chart of live) {
    if (root.contains(chart.canvas) || !chart.canvas.isConnected) {
      chart.destroy();
      live.delete(chart);
    }
  }
}

export { COLORS };
