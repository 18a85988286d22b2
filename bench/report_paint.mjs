// How soon a report page shows something in headless Chromium, and how its gallery scrolls:
// the first contentful paint and the load event of a fresh tab, median of RUNS, then the
// longest frame while the page is scrolled from top to bottom. Measured, not a test.
//   node bench/report_paint.mjs PAGE.html [RUNS]
// Needs the browser test's driver: npm ci --prefix tests/browser.
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, '../tests/browser/package.json'))('playwright-core');
const [pagePath, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const profile = mkdtempSync(join(tmpdir(), 'velmora-paint-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.VELMORA_CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  viewport: { width: 1280, height: 900 },
});
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const paints = [], loads = [];
for (let i = 0; i < runs; ++i) {
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href, { waitUntil: 'load' });
  // The paint entry may come after the load event: wait for it.
  const t = await page.evaluate(() => new Promise((resolve) => {
    const load = performance.getEntriesByType('navigation')[0].loadEventEnd;
    new PerformanceObserver((list) => {
      const entry = list.getEntriesByName('first-contentful-paint')[0];
      if (entry) resolve({ paint: entry.startTime, load });
    }).observe({ type: 'paint', buffered: true });
  }));
  paints.push(t.paint);
  loads.push(t.load);
  if (i < runs - 1) await page.close();
}
const page = context.pages().at(-1);
const frames = await page.evaluate(async () => {
  const gaps = [];
  let last = performance.now();
  const bottom = document.body.scrollHeight - innerHeight;
  for (let y = 0; y <= bottom; y += 120) {
    window.scrollTo(0, y);
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const now = performance.now();
    gaps.push(now - last);
    last = now;
  }
  gaps.sort((a, b) => a - b);
  return { count: gaps.length, p95: gaps[Math.floor(gaps.length * 0.95)], max: gaps.at(-1) };
});
await context.close();
rmSync(profile, { recursive: true, force: true });
console.log(JSON.stringify({ firstPaintMs: median(paints), loadMs: median(loads), paints, loads, frames }));
