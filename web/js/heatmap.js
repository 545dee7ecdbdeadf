// Points drawn over a map image on a canvas: kills and deaths as soft spots in two colours.
// The box keeps its square size; the points are placed inside the rectangle in which the
// image is shown (object-fit: contain), so a map image of any aspect lines up.

import { h, picture } from "./dom.js";

export const KILL_COLOR = [95, 199, 122];
export const DEATH_COLOR = [255, 70, 85];

// layers: [{points: [{x, y}], color: [r, g, b], visible: bool}]; x and y from 0 to 1.
export function heatmapBox(imageSrc, label, className = "heatmap-canvas") {
  const box = picture(imageSrc, label, className, "Kein Kartenbild – die Punkte stehen ohne Karte");
  box.classList.remove("pic");
  const canvas = h("canvas", { "aria-hidden": "true" });
  box.append(canvas);
  let layers = [];
  const img = box.querySelector("img");

  function imageRect(width, height) {
    if (!img || !img.naturalWidth || !img.naturalHeight) return { x: 0, y: 0, w: width, h: height };
    const scale = Math.min(width / img.naturalWidth, height / img.naturalHeight);
    const w = img.naturalWidth * scale;
    const hh = img.naturalHeight * scale;
    return { x: (width - w) / 2, y: (height - hh) / 2, w, h: hh };
  }

  function draw() {
    const ratio = window.devicePixelRatio || 1;
    const width = box.clientWidth;
    const height = box.clientHeight;
    if (!width || !height) return;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    const ctx = canvas.getContext("2d");
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    const rect = imageRect(width, height);
    const radius = Math.max(6, rect.w * 0.035);
    ctx.globalCompositeOperation = "lighter";
    for (const layer of layers) {
      if (!layer.visible) continue;
      const [r, g, b] = layer.color;
      for (const p of layer.points) {
        const x = rect.x + p.x * rect.w;
        const y = rect.y + p.y * rect.h;
        const spot = ctx.createRadialGradient(x, y, 0, x, y, radius);
        spot.addColorStop(0, `rgba(${r},${g},${b},0.55)`);
        spot.addColorStop(1, `rgba(${r},${g},${b},0)`);
        ctx.fillStyle = spot;
        ctx.fillRect(x - radius, y - radius, radius * 2, radius * 2);
      }
    }
    // Each point as a dot with a dark outline and a light rim, so it stands out on a light
    // map as on a dark one.
    ctx.globalCompositeOperation = "source-over";
    const dot = Math.max(3, rect.w * 0.011);
    for (const layer of layers) {
      if (!layer.visible) continue;
      ctx.fillStyle = `rgb(${layer.color.join(",")})`;
      for (const p of layer.points) {
        const x = rect.x + p.x * rect.w;
        const y = rect.y + p.y * rect.h;
        ctx.beginPath();
        ctx.arc(x, y, dot, 0, Math.PI * 2);
        ctx.fill();
        ctx.lineWidth = 2;
        ctx.strokeStyle = "rgba(8, 12, 18, 0.9)";
        ctx.stroke();
        ctx.beginPath();
        ctx.arc(x, y, dot + 1.5, 0, Math.PI * 2);
        ctx.lineWidth = 1;
        ctx.strokeStyle = "rgba(236, 232, 225, 0.75)";
        ctx.stroke();
      }
    }
  }

  const observer = new ResizeObserver(() => draw());
  observer.observe(box);
  if (img) img.addEventListener("load", draw);
  return {
    box,
    setLayers(next) { layers = next; draw(); },
    redraw: draw,
  };
}

// Game-world position → image position with the catalogue's calibration values (the world's
// x and y are swapped against the image axes). Points off the image are dropped.
export function worldToImage(point, calib) {
  const x = Number(calib.xMultiplier) * Number(point.y) + Number(calib.xScalarToAdd);
  const y = Number(calib.yMultiplier) * Number(point.x) + Number(calib.yScalarToAdd);
  if (!Number.isFinite(x) || !Number.isFinite(y)) return null;
  if (x < -0.02 || x > 1.02 || y < -0.02 || y > 1.02) return null;
  return { x: Math.min(1, Math.max(0, x)), y: Math.min(1, Math.max(0, y)) };
}
