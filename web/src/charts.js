// The 2D charts, drawn with ECharts on canvases: polar cuts of a pattern
// (azimuth, elevation 0-90 degrees above the horizon, or a full cut in
// theta), curves against frequency, and the Smith chart.
import * as echarts from 'echarts/core';
import { LineChart, ScatterChart } from 'echarts/charts';
import { GridComponent, LegendComponent, TitleComponent, TooltipComponent, MarkPointComponent } from 'echarts/components';
import { CanvasRenderer } from 'echarts/renderers';
import { NO_FIELD } from './analysis.js';

echarts.use([LineChart, ScatterChart, GridComponent, LegendComponent, TitleComponent, TooltipComponent, MarkPointComponent, CanvasRenderer]);

export const COLOURS = ['#1f77b4', '#d62728', '#2ca02c', '#9467bd', '#ff7f0e', '#8c564b'];
const rad = Math.PI / 180;
const grey = { color: '#bbb', width: 1 };

// A chart in `box` (a fixed-size element); its canvas renders at once.
function chartIn(box, option) {
  const chart = echarts.init(box, null, { renderer: 'canvas' });
  chart.setOption({ animation: false, color: COLOURS, ...option });
  return chart;
}

// A line series of points that are decoration only (rings, spokes, arcs).
const decoration = (data, style = grey) => ({ type: 'line', data, showSymbol: false, silent: true, lineStyle: style, z: 1, tooltip: { show: false }, legendHoverLink: false });

// The screen direction of a cut angle: a cut in theta with theta from the
// zenith, positive toward the cut's phi (right); a cut in phi with phi
// from the x axis (right), counter-clockwise as seen from above.
function direction(cut, angle) {
  return cut.kind === 'azimuth' ? [Math.cos(angle * rad), Math.sin(angle * rad)] : [Math.sin(angle * rad), Math.cos(angle * rad)];
}

// The part of the disc the cut covers: its extent in x and y, so that a
// cut over the upper hemisphere fills a half disc and a quarter cut a
// quarter, not a mostly empty circle.
function sectorOf(cut) {
  const step = cut.angles.length > 1 ? Math.abs(cut.angles[1] - cut.angles[0]) : 0;
  const full = cut.hi - cut.lo + step >= 360 - 1e-6;
  const from = full ? 0 : cut.lo, to = full ? 360 : cut.hi;
  const xs = [0], ys = [0];
  for (let a = from; a <= to + 1e-9; a += Math.min(5, Math.max(0.5, (to - from) / 72))) {
    const [x, y] = direction(cut, a);
    xs.push(x); ys.push(y);
  }
  const [x, y] = direction(cut, to);
  xs.push(x); ys.push(y);
  return { from, to, full, x0: Math.min(...xs), x1: Math.max(...xs), y0: Math.min(...ys), y1: Math.max(...ys) };
}

const RANGE_DB = 40;

// The angle a spoke of a cut is labelled with: degrees above the horizon
// for an elevation chart, else the cut's own angle.
function spokeLabel(cut, a) {
  if (cut.kind === 'elevation') return `${Math.round(90 - Math.abs(a))}°`;
  return `${Math.round(a)}°`;
}

// A polar chart of a cut. `gains` are the curves: {name, key, dash}.
export function polarChart(box, points, cut, gains, summary) {
  let top = -Infinity;
  for (const p of points) for (const g of gains) top = Math.max(top, p[g.key]);
  top = 5 * Math.ceil(top / 5);
  const floor = top - RANGE_DB;
  const radius = (db) => (Math.min(Math.max(db, floor), top) - floor) / RANGE_DB;
  const at = (a, r) => direction(cut, a).map((v) => v * r);
  const sector = sectorOf(cut);
  const series = [];
  // Rings every 10 dB over the covered sector, and spokes every 30 degrees
  // (15 in a sector narrower than 180).
  const arc = (r) => {
    const pts = [];
    for (let a = sector.from; a <= sector.to + 1e-9; a += 2) pts.push(at(a, r));
    pts.push(at(sector.to, r));
    return pts;
  };
  for (let db = top; db > floor + 1e-9; db -= 10) series.push(decoration(arc(radius(db))));
  const spokeStep = sector.to - sector.from < 180 ? 15 : 30;
  const labels = [];
  for (let a = Math.ceil(sector.from / spokeStep) * spokeStep; a <= sector.to + 1e-9; a += spokeStep) {
    if (sector.full && a >= 360) break;
    series.push(decoration([[0, 0], at(a, 1)], { color: '#ddd', width: 1 }));
    labels.push({ value: at(a, 1.09), label: spokeLabel(cut, a) });
  }
  // Ring labels along the spoke where the total gain is lowest, clear of the curves.
  let low = points[0];
  for (const p of points) if (p.total_db < low.total_db) low = p;
  const lowAngle = cut.kind === 'azimuth' ? low.phi_deg : low.theta_deg;
  // Set off the direction a little, clear of its spoke and the spoke's label.
  const [ux, uy] = direction(cut, lowAngle);
  for (let db = top; db > floor + 1e-9; db -= 10) {
    const [x, y] = at(lowAngle, radius(db) * 0.97);
    labels.push({ value: [x - 0.05 * uy, y + 0.05 * ux], label: `${db} dBi`, ring: true });
  }
  series.push({
    type: 'scatter', data: labels.map((l) => ({ value: l.value, label: { show: true, formatter: l.label, color: l.ring ? '#666' : '#222', fontSize: l.ring ? 10 : 11, backgroundColor: l.ring ? 'rgba(255,255,255,0.8)' : 'transparent' } })),
    symbolSize: 0, silent: true, tooltip: { show: false }, label: { position: 'inside' }, z: 3,
  });
  const angleOf = (p) => (cut.kind === 'azimuth' ? p.phi_deg : p.theta_deg);
  // The curves, dashed differently so that equal curves stay visible: the
  // total wide and light under the polarizations.
  gains.forEach((g, k) => {
    series.push({
      name: g.name, type: 'line', showSymbol: false, z: 5 + k,
      lineStyle: { width: g.width || 2, type: g.dash || 'solid' },
      data: points.map((p) => ({ value: at(angleOf(p), radius(p[g.key])), gain: p[g.key], angle: angleOf(p) })),
      tooltip: { formatter: (d) => `${g.name}: ${d.data.gain <= NO_FIELD ? 'no field' : d.data.gain.toFixed(2) + ' dBi'} at ${cut.kind === 'azimuth' ? 'phi' : 'theta'} = ${d.data.angle}°` },
    });
  });
  // Equal scales in x and y: the box's aspect sets the padding.
  const w = box.clientWidth - 40, h = box.clientHeight - 90;
  let x0 = sector.x0 - 0.15, x1 = sector.x1 + 0.15, y0 = sector.y0 - 0.12, y1 = sector.y1 + 0.12;
  const scale = Math.max((x1 - x0) / w, (y1 - y0) / h);
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  x0 = cx - (scale * w) / 2; x1 = cx + (scale * w) / 2; y0 = cy - (scale * h) / 2; y1 = cy + (scale * h) / 2;
  return chartIn(box, {
    title: { text: summary.title, left: 'center', textStyle: { fontSize: 13 } },
    legend: { bottom: 4, data: gains.map((g) => g.name) },
    tooltip: { trigger: 'item' },
    grid: { left: 20, right: 20, top: 40, bottom: 50 },
    xAxis: { type: 'value', min: x0, max: x1, show: false },
    yAxis: { type: 'value', min: y0, max: y1, show: false },
    series,
  });
}

// Curves against frequency: `curves` of {name, data: [[f, v], ...]};
// `yMin` fixes the bottom of the axis (1 for the SWR).
export function sweepChart(box, title, yName, curves, options = {}) {
  return chartIn(box, {
    title: { text: title, left: 'center', textStyle: { fontSize: 13 } },
    legend: { bottom: 4, type: 'scroll' },
    tooltip: { trigger: 'axis', valueFormatter: (v) => (typeof v === 'number' ? v.toPrecision(6) : v) },
    grid: { left: 64, right: 24, top: 40, bottom: 64 },
    xAxis: { type: 'value', name: 'frequency (MHz)', nameLocation: 'middle', nameGap: 24, scale: true },
    yAxis: { type: 'value', name: yName, nameLocation: 'middle', nameGap: 48, scale: options.yMin === undefined, min: options.yMin },
    series: curves.map((c) => ({ name: c.name, type: 'line', data: c.data, showSymbol: c.data.length < 40, markPoint: c.markPoint })),
  });
}

// The Smith chart of reflection coefficients: circles of constant
// normalized resistance and arcs of constant reactance, and one curve per
// source over the sweep, its frequencies marked.
export function smithChart(box, title, curves) {
  const series = [];
  const circle = (cx, cy, r, from = 0, to = 2 * Math.PI) => {
    const pts = [];
    for (let k = 0; k <= 120; ++k) {
      const a = from + ((to - from) * k) / 120;
      pts.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
    }
    return pts;
  };
  series.push(decoration(circle(0, 0, 1), { color: '#888', width: 1 }));
  series.push(decoration([[-1, 0], [1, 0]]));
  const labels = [];
  for (const r of [0.2, 0.5, 1, 2, 5]) {
    series.push(decoration(circle(r / (1 + r), 0, 1 / (1 + r))));
    labels.push({ value: [(r - 1) / (r + 1), 0], text: String(r) });
  }
  for (const x of [0.2, 0.5, 1, 2, 5]) {
    // The arc of reactance x inside the unit circle: centre (1, 1/x), radius 1/x.
    for (const s of [1, -1]) {
      const cy = s / x, r = 1 / x;
      // The circle from the point opposite (1, 0), whose inside part is
      // then one run of points.
      const pts = [];
      for (let k = 0; k <= 360; ++k) {
        const a = Math.atan2(s, 0) + (2 * Math.PI * k) / 360;
        const px = 1 + r * Math.cos(a), py = cy + r * Math.sin(a);
        if (px * px + py * py <= 1 + 1e-9) pts.push([px, py]);
      }
      series.push(decoration(pts));
      const g = [(x * x - 1) / (x * x + 1), (s * 2 * x) / (x * x + 1)];
      labels.push({ value: g.map((v) => v * 1.07), text: `${s > 0 ? '+' : '−'}j${x}` });
    }
  }
  series.push({ type: 'scatter', data: labels.map((l) => ({ value: l.value, label: { show: true, formatter: l.text, fontSize: 10, color: '#666' } })), symbolSize: 0, silent: true, tooltip: { show: false }, label: { position: 'inside' } });
  for (const c of curves) {
    series.push({
      name: c.name, type: 'line', data: c.data.map((d) => ({ value: [d.re, d.im], f: d.f, z: d.z })),
      symbolSize: 6, showSymbol: true, z: 5,
      tooltip: { formatter: (d) => `${c.name}<br>${d.data.f} MHz<br>Z = ${d.data.z.re.toPrecision(5)} ${d.data.z.im < 0 ? '−' : '+'} j${Math.abs(d.data.z.im).toPrecision(5)} Ω` },
      label: { show: true, fontSize: 10, formatter: (d) => (d.dataIndex === 0 || d.dataIndex === c.data.length - 1 ? `${d.data.f} MHz` : ''), position: 'right' },
    });
  }
  const w = box.clientWidth - 40, h = box.clientHeight - 90;
  const scale = Math.max(2.3 / w, 2.3 / h);
  return chartIn(box, {
    title: { text: title, left: 'center', textStyle: { fontSize: 13 } },
    legend: { bottom: 4, data: curves.map((c) => c.name) },
    tooltip: { trigger: 'item' },
    grid: { left: 20, right: 20, top: 40, bottom: 50 },
    xAxis: { type: 'value', min: (-scale * w) / 2, max: (scale * w) / 2, show: false },
    yAxis: { type: 'value', min: (-scale * h) / 2, max: (scale * h) / 2, show: false },
    series,
  });
}
