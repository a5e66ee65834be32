// The HTML report in headless Chromium: the page of each of five decks
// opens with the network cut off and no console error, its 3D views and
// charts draw (screenshots of fixed size that are not blank), the document
// inside it is the --json document of the same run, and the numbers it
// shows (input impedance at every frequency, maximum gains) are the
// document's.
//   ZAV2D=build/zav2d node --test web/test/
// Environment: ZAV2D (the program), CHROMIUM (default: chromium on PATH),
// ZAV_SHOTS (folder for the screenshots, default a temporary one).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const source = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const zav2d = process.env.ZAV2D || join(source, 'build', 'zav2d');
const work = mkdtempSync(join(tmpdir(), 'zav-html-'));
const shots = process.env.ZAV_SHOTS || join(work, 'shots');
mkdirSync(shots, { recursive: true });

const decks = {
  yagi_sweep: 'tests/pictures/yagi_sweep.deck',
  vertical_radials: 'tests/pictures/vertical_radials.deck',
  plate_monopole: 'examples/plate_monopole.deck',
  helix: 'tests/pictures/helix.deck',
  two_port: 'tests/pictures/two_port.deck',
};

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) if (existsSync(join(dir, name))) return join(dir, name);
  }
  throw new Error('no chromium on PATH (scripts/deps installs Debian\'s chromium); or set CHROMIUM');
}

let context;
before(async () => {
  const root = process.getuid?.() === 0;
  context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'zav-chromium-')), {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !root, // Chromium refuses to start sandboxed as root
    offline: true,
    viewport: { width: 1280, height: 900 },
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-quic', '--enable-unsafe-swiftshader'],
  });
});
after(async () => {
  await context?.close();
});

// The page's fraction of pixels that are not background, and its colours,
// from the PNG screenshot decoded by the browser itself.
async function inked(page, png) {
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let ink = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] < 235 || d[i + 1] < 235 || d[i + 2] < 235) ++ink;
      if (i % 64 === 0) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    }
    return { width: bitmap.width, height: bitmap.height, ink: ink / (d.length / 4), colours: colours.size };
  }, png.toString('base64'));
}

// "42.1713 + j22.0178" (with a true minus sign) as [re, im].
function parseComplex(text) {
  const m = text.replace(/−/g, '-').match(/^\s*(\S+)\s*([+-])\s*j(\S+)\s*$/);
  assert.ok(m, `not a complex number: ${text}`);
  return [Number(m[1]), (m[2] === '-' ? -1 : 1) * Number(m[3])];
}

const close = (shown, value, what) =>
  assert.ok(Math.abs(shown - value) <= 5e-6 * Math.abs(value) + 1e-9, `${what}: shown ${shown}, document ${value}`);

for (const [name, deck] of Object.entries(decks)) {
  test(`the report of ${deck}`, async () => {
    const html = join(work, `${name}.html`), json = join(work, `${name}.json`);
    execFileSync(zav2d, ['--quiet', '--html', html, '--json', json, join(source, deck), join(work, `${name}.lst`)], { stdio: 'pipe' });
    const document = JSON.parse(readFileSync(json, 'utf8'));

    const page = await context.newPage();
    const errors = [], requests = [];
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    page.on('pageerror', (e) => errors.push(String(e)));
    const url = pathToFileURL(html).href;
    await page.route('**/*', (route) => {
      if (route.request().url() === url) return route.continue();
      requests.push(route.request().url());
      return route.abort();
    });
    await page.goto(url);
    await page.waitForFunction(() => window.zavReport !== undefined);
    assert.deepEqual(errors, [], 'console errors');

    // The data of the page is the document of --json, whole.
    const embedded = await page.evaluate(() => JSON.parse(document.getElementById('zav-data').textContent));
    assert.deepEqual(embedded, document);

    // Every frequency: the impedance of every source, the maximum gain of
    // every pattern, as shown.
    for (const [i, freq] of document.frequencies.entries()) {
      const shown = await page.evaluate((k) => (window.zavReport.select(k), window.zavReport.shown()), i);
      assert.equal(shown.frequency, freq.freq_mhz);
      const sources = freq.input_parameters.flatMap((r) => r.sources);
      assert.equal(shown.impedances.length, sources.length, `sources at ${freq.freq_mhz} MHz`);
      sources.forEach((s, k) => {
        const [re, im] = parseComplex(shown.impedances[k]);
        close(re, s.impedance_ohm.re, `R of tag ${s.tag} at ${freq.freq_mhz} MHz`);
        close(im, s.impedance_ohm.im, `X of tag ${s.tag} at ${freq.freq_mhz} MHz`);
      });
      const maxima = freq.patterns.filter((p) => p.points.length).map((p) => Math.max(...p.points.map((q) => q.total_db)));
      assert.equal(shown.maxGains.length, maxima.length, `patterns at ${freq.freq_mhz} MHz`);
      maxima.forEach((g, k) => close(Number(shown.maxGains[k]), g, `maximum gain of pattern ${k + 1} at ${freq.freq_mhz} MHz`));
    }
    // The screenshots at the last frequency, which has the patterns of the
    // cards after the sweep too.
    await page.evaluate((k) => window.zavReport.select(k), document.frequencies.length - 1);

    // Every canvas drew: the 3D views and the charts, at their fixed size.
    const views = [['structure', '#structure-view canvas', 720, 480]];
    const charts = await page.$$eval('[data-chart]', (els) => els.map((e) => e.dataset.chart));
    for (const c of charts) views.push([c, `[data-chart="${c}"]`, 480, null]);
    const surfaces = await page.$$eval('#pattern-surfaces canvas', (els) => els.length);
    for (let k = 0; k < surfaces; ++k) views.push([`surface-${k + 1}`, `#pattern-surfaces .view3d-box:nth-child(${k + 1}) canvas`, 720, 480]);
    for (const [what, selector, width, height] of views) {
      const png = await page.locator(selector).first().screenshot();
      writeFileSync(join(shots, `${name}-${what}.png`), png);
      const seen = await inked(page, png);
      assert.equal(seen.width, width, `${what} width`);
      if (height) assert.equal(seen.height, height, `${what} height`);
      assert.ok(seen.ink > 0.01 && seen.colours > 8, `${what} is blank: ${JSON.stringify(seen)}`);
    }
    if (document.frequencies.length >= 2) {
      for (const c of ['impedance', 'swr', 'return-loss', 'smith']) assert.ok(charts.includes(c), `no ${c} chart`);
    }
    await page.screenshot({ path: join(shots, `${name}-page.png`), fullPage: true });
    assert.deepEqual(errors, [], 'console errors');
    assert.deepEqual(requests, [], 'requests beyond the page');
    await page.close();
  });
}
