// The HTML report: reads the run's JSON document (the same as --json) from
// the page and shows it per frequency. window.zavReport lets a test (or a
// user's console) select a frequency and read back the numbers shown.
import { StructureView, loadedSegments } from './structure3d.js';
import { PatternSurfaceView } from './pattern3d.js';
import { polarChart, sweepChart, smithChart } from './charts.js';
import { cutOf, gridOf, maximumOf, frontToBack, beamwidth, reflection, NO_FIELD } from './analysis.js';

const doc = JSON.parse(document.getElementById('zav-data').textContent);
const settings = JSON.parse(document.getElementById('zav-page').textContent);
const z0 = settings.z0_ohm;
const $ = (id) => document.getElementById(id);

// Numbers as the tables show them: six significant digits.
const show = (v) => (v === 0 ? '0' : Math.abs(v) >= 1e-4 && Math.abs(v) < 1e7 ? String(Number(v.toPrecision(6))) : v.toExponential(5));
const complex = (c) => `${show(c.re)} ${c.im < 0 ? '−' : '+'} j${show(Math.abs(c.im))}`;
const escapeHtml = (s) => String(s).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

function table(head, rows) {
  return `<table><tr>${head.map((h) => `<th>${h}</th>`).join('')}</tr>` +
    rows.map((r) => `<tr>${r.map((c) => (typeof c === 'object' ? `<td class="${c.cls || ''}" data-value="${c.value ?? ''}">${c.text}</td>` : `<td>${c}</td>`)).join('')}</tr>`).join('') + '</table>';
}

// The structure a frequency solved: the number its loading or input
// parameters carry (1 when none does), as an index of doc.structures.
function structureIndexOf(freq) {
  const n = (freq.loadings[0] && freq.loadings[0].structure) || 1;
  return Math.min(Math.max(n, 1), doc.structures.length) - 1;
}

// ---- sweep: input impedance per source over the frequencies -------------
// The impedance of each source (tag, segment) at each frequency, the last
// record of a frequency counting.
function sweepOf() {
  const sources = new Map();
  for (const f of doc.frequencies) {
    for (const r of f.input_parameters) {
      for (const s of r.sources) {
        const key = `tag ${s.tag}, segment ${s.segment}`;
        if (!sources.has(key)) sources.set(key, new Map());
        sources.get(key).set(f.freq_mhz, s.impedance_ohm);
      }
    }
  }
  return [...sources].map(([name, byF]) => ({ name, points: [...byF].sort((a, b) => a[0] - b[0]).map(([f, z]) => ({ f, z })) }));
}

function drawSweep() {
  const box = $('sweep-charts');
  const sweep = sweepOf().filter((s) => s.points.length >= 2);
  if (!sweep.length) {
    $('sweep-none').textContent = 'One frequency: no charts against frequency (an FR card with two frequencies or more draws them).';
    return;
  }
  const add = (cls = 'chart') => {
    const wrap = document.createElement('div');
    wrap.className = 'chart-box';
    const el = document.createElement('div');
    el.className = cls;
    wrap.appendChild(el);
    box.appendChild(wrap);
    return { wrap, el };
  };
  const rx = [];
  for (const s of sweep) {
    rx.push({ name: `R, ${s.name}`, data: s.points.map((p) => [p.f, p.z.re]) });
    rx.push({ name: `X, ${s.name}`, data: s.points.map((p) => [p.f, p.z.im]) });
  }
  sweepChart(add().el, 'Input impedance', 'ohms', rx).getDom().dataset.chart = 'impedance';
  const swrCurves = [], rlCurves = [], notes = [];
  for (const s of sweep) {
    const r = s.points.map((p) => ({ f: p.f, ...reflection(p.z, z0) }));
    const best = r.reduce((a, b) => (b.swr < a.swr ? b : a));
    notes.push(`${s.name}: minimum SWR ${best.swr.toFixed(3)} at ${best.f} MHz`);
    swrCurves.push({ name: s.name, data: r.map((p) => [p.f, Math.min(p.swr, 1e3)]), markPoint: { symbolSize: 36, label: { fontSize: 9, formatter: () => best.swr.toFixed(2) }, data: [{ coord: [best.f, best.swr], name: 'minimum' }] } });
    rlCurves.push({ name: s.name, data: r.map((p) => [p.f, p.returnLoss]) });
  }
  const swr = add();
  sweepChart(swr.el, `SWR at Z0 = ${z0} Ω`, 'SWR', swrCurves, { yMin: 1 }).getDom().dataset.chart = 'swr';
  const note = document.createElement('p');
  note.id = 'swr-minimum';
  note.textContent = notes.join('; ');
  swr.wrap.appendChild(note);
  sweepChart(add().el, `Return loss at Z0 = ${z0} Ω`, 'return loss (dB)', rlCurves).getDom().dataset.chart = 'return-loss';
  const smith = add('chart polar');
  smithChart(smith.el, `Smith chart, Z0 = ${z0} Ω`, sweep.map((s) => ({ name: s.name, data: s.points.map((p) => ({ f: p.f, z: p.z, ...reflection(p.z, z0) })) }))).getDom().dataset.chart = 'smith';
}

// ---- per frequency --------------------------------------------------------
let structureView = null;
const surfaceViews = [];

function gainNames(pattern) {
  return pattern.axes === 'vertical_horizontal' ? ['vertical', 'horizontal'] : ['major axis', 'minor axis'];
}

function drawPatterns(freq) {
  const cuts = $('pattern-cuts'), surfaces = $('pattern-surfaces');
  cuts.innerHTML = '';
  surfaceViews.forEach((v) => (v.box.style.display = 'none'));
  const lines = [];
  let surfaceCount = 0;
  const number = (k) => doc.frequencies.slice(0, doc.frequencies.indexOf(freq)).reduce((n, f) => n + f.patterns.length, 0) + k + 1;
  freq.patterns.forEach((pattern, k) => {
    const pts = pattern.points;
    if (!pts.length) return;
    const best = maximumOf(pts);
    const n = number(k);
    const grid = gridOf(pts);
    if (grid) {
      if (!surfaceViews[surfaceCount]) {
        const box = document.createElement('div');
        box.className = 'view3d-box';
        box.innerHTML = '<div class="view3d"></div><div class="colour-bar"></div><p></p>';
        surfaces.appendChild(box);
        const view = new PatternSurfaceView(box.children[0], box.children[1]);
        view.box = box;
        surfaceViews.push(view);
      }
      const view = surfaceViews[surfaceCount++];
      view.box.style.display = 'inline-block';
      view.box.children[0].dataset.pattern = String(n);
      view.box.children[2].innerHTML = `Pattern ${n}: total gain over ${grid.thetas.length} theta × ${grid.phis.length} phi; maximum <span class="max-gain" data-value="${best.total_db}">${show(best.total_db)}</span> dBi at theta ${best.theta_deg}°, phi ${best.phi_deg}°`;
      view.setPattern(pts, grid);
      return;
    }
    const cut = cutOf(pts);
    if (!cut) {
      lines.push(`Pattern ${n}: one direction (theta ${best.theta_deg}°, phi ${best.phi_deg}°), maximum <span class="max-gain" data-value="${best.total_db}">${show(best.total_db)}</span> dBi.`);
      return;
    }
    const [g1, g2] = gainNames(pattern);
    const gains = [{ name: 'total', key: 'total_db', width: 4, dash: 'solid' }];
    if (pts.some((p) => p.gain1_db > NO_FIELD)) gains.push({ name: g1, key: 'gain1_db', width: 2, dash: 'dashed' });
    if (pts.some((p) => p.gain2_db > NO_FIELD)) gains.push({ name: g2, key: 'gain2_db', width: 2, dash: 'dotted' });
    const fb = frontToBack(pts, cut), bw = beamwidth(pts, cut);
    const kindName = { azimuth: `azimuth cut at theta ${cut.fixed}°`, elevation: `elevation cut at phi ${cut.fixed}°`, theta: `cut in theta at phi ${cut.fixed}°` }[cut.kind];
    const wrap = document.createElement('div');
    wrap.className = 'chart-box';
    const el = document.createElement('div');
    el.className = 'chart polar';
    el.dataset.chart = `pattern-${n}`;
    wrap.appendChild(el);
    const p = document.createElement('p');
    const where = cut.kind === 'azimuth' ? `phi ${best.phi_deg}°` : cut.kind === 'elevation' ? `elevation ${90 - Math.abs(best.theta_deg)}° (theta ${best.theta_deg}°)` : `theta ${best.theta_deg}°`;
    p.innerHTML = `maximum <span class="max-gain" data-value="${best.total_db}">${show(best.total_db)}</span> dBi at ${where}` +
      (fb === null ? '' : `; front-to-back ${fb.toFixed(2)} dB`) + `; −3 dB beamwidth ${bw === null ? 'wider than the cut' : bw.toFixed(1) + '°'}`;
    wrap.appendChild(p);
    cuts.appendChild(wrap);
    polarChart(el, pts, cut, gains, { title: `Pattern ${n}, ${kindName} (${pattern.gain} gain, dBi)` });
  });
  $('pattern-none').innerHTML = lines.join('<br>') || (freq.patterns.length ? '' : 'No radiation pattern at this frequency.');
}

function drawTables(freq) {
  const rows = [];
  for (const r of freq.input_parameters) {
    for (const s of r.sources) {
      rows.push([s.tag, s.segment, complex(s.voltage_v), complex(s.current_a),
        { text: complex(s.impedance_ohm), cls: 'impedance', value: `${s.impedance_ohm.re},${s.impedance_ohm.im}` },
        complex(s.admittance_s), show(s.power_w)]);
    }
  }
  $('input-table').innerHTML = rows.length
    ? table(['tag', 'segment', 'voltage (V)', 'current (A)', 'impedance (Ω)', 'admittance (S)', 'power (W)'], rows)
    : '<p class="none">No voltage source at this frequency.</p>';
  $('power-table').innerHTML = freq.power_budgets.length
    ? table(['input (W)', 'radiated (W)', 'structure loss (W)', 'network loss (W)', 'efficiency (%)'],
      freq.power_budgets.map((b) => [show(b.input_w), show(b.radiated_w), show(b.structure_loss_w), show(b.network_loss_w), show(b.efficiency_pct)]))
    : '<p class="none">No power budget at this frequency.</p>';
}

function drawWarnings() {
  const notes = doc.diagnostics || [];
  $('warning-table').innerHTML = notes.length
    ? table(['note', 'details'], notes.map((d) => {
      const { note, ...rest } = d;
      return [{ text: escapeHtml(note || d.kind || ''), cls: 'text' }, { text: escapeHtml(JSON.stringify(rest)), cls: 'text' }];
    }))
    : '<p class="none">None.</p>';
}

function drawStructure(freq) {
  const si = structureIndexOf(freq);
  const structure = doc.structures[si];
  const section = doc.sections.find((s) => s.structure === si + 1);
  const tangents = section && section.segment_table ? section.segment_table.patches : [];
  const sources = freq.input_parameters.flatMap((r) => r.sources.map((s) => s.segment));
  // Lumped loads only: a wire conductivity (LD 5) is a property of the wire.
  const loads = freq.loadings.flatMap((l) => l.loads.filter((row) => row.type !== 'wire').flatMap((row) => loadedSegments(structure.segments, row)));
  if (!structureView) structureView = new StructureView($('structure-view'), $('colour-bar'), $('hover'));
  structureView.setStructure(structure, tangents, freq.environments[0], sources, loads);
  structureView.setCurrents(freq.currents[0], $('current-part').value);
}

let selected = 0;
function select(i) {
  selected = i;
  $('frequency').value = String(i);
  const freq = doc.frequencies[i];
  if (!freq) return;
  drawStructure(freq);
  drawPatterns(freq);
  drawTables(freq);
}

function start() {
  const deck = doc.deck || '';
  $('incomplete').hidden = doc.complete !== false;
  $('title').textContent = `zav2d ${doc.version}: ${deck || 'report'}`;
  document.title = `${deck || 'zav2d'} report`;
  const s0 = doc.structures[0];
  $('summary').textContent = doc.structures.length
    ? `${s0.segments.length} segments, ${s0.patches.length} patches; ${doc.frequencies.length} frequenc${doc.frequencies.length === 1 ? 'y' : 'ies'}`
    : '';
  $('frequency').innerHTML = doc.frequencies.map((f, i) => `<option value="${i}">${f.freq_mhz} MHz</option>`).join('');
  $('frequency').addEventListener('change', (e) => select(Number(e.target.value)));
  $('current-part').addEventListener('change', () => {
    const freq = doc.frequencies[selected];
    if (freq && structureView) structureView.setCurrents(freq.currents[0], $('current-part').value);
  });
  drawSweep();
  drawWarnings();
  if (doc.frequencies.length && doc.structures.length) select(0);
  else $('structure-section').insertAdjacentHTML('beforeend', '<p class="none">The run solved no frequency.</p>');
}

// For tests and the console: the frequencies, a selector, and the numbers
// the page shows at the selected frequency.
window.zavReport = {
  frequencies: () => doc.frequencies.map((f) => f.freq_mhz),
  select,
  shown: () => ({
    frequency: doc.frequencies[selected] && doc.frequencies[selected].freq_mhz,
    impedances: [...document.querySelectorAll('#input-table td.impedance')].map((td) => td.textContent),
    maxGains: [...document.querySelectorAll('#pattern-section .max-gain')].map((s) => s.textContent),
    swrMinimum: ($('swr-minimum') || {}).textContent || '',
  }),
};

start();
